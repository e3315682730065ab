#pragma once
// Helpers of native processing. The framework's adapter includes this header
// but uses none of its declarations; it exists so that the include resolves.
