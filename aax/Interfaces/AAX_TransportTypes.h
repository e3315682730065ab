#pragma once
// Records that the host sends with transport notifications.

#include "AAX_Enums.h"

#include <cstdint>

// The transport's state, sent with AAX_eNotificationEvent_TransportStateChanged.
struct AAX_TransportStateInfo_V1
{
    int32_t mTransportState = 0; // 0 stopped, non-zero running
    int32_t mRecordingMode = 0;  // the host's recording mode
    bool mIsRecordArmed = false;
    bool mIsRecording = false;
    bool mIsTaskSwitchOn = false;
};
