#pragma once
// MIDI nodes of a processing component. Corvale neither takes nor makes MIDI:
// the framework's adapter only names the node type in its algorithm context
// and in calls it compiles out for an effect without MIDI, so the node and
// its packet stay incomplete here.

struct AAX_CMidiPacket;

class AAX_IMIDINode;
