#pragma once
// A test build of the plug-in (CorvaleMessageProbe.aaxdll, never shipped)
// exports one function more than the seven entry points: it posts messages
// into the plug-in's own copy of the framework, which a test cannot reach
// otherwise. Each message adds one to `runs` each time it runs and posts
// itself again from its callback while `repostsLeft` (shared by the messages
// of one call, taken one per repost) is above zero.

#include <atomic>
#include <cstdint>

// Posts `count` such messages; answers how many the framework took (none
// before an instance has started the plug-in's framework). The counters must
// outlive the plug-in's framework or the messages' last run.
using CorvaleProbePostMessages = int32_t (*)(int32_t count, std::atomic<int32_t>* runs,
                                             std::atomic<int32_t>* repostsLeft);
#define CORVALE_PROBE_POST_MESSAGES "corvale_probe_post_messages"
