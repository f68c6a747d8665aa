// The whole-set transfer list of the KHX70-PP: the 26 device variables in data-set order, each with
// the DP-V1 address at which the upload reads it and the download writes it, and the progress each
// transfer reports around it. Row k is data-set variable k + 1 (PVTypeTRD is not transferred).
//
// The two schedules differ: the upload reports 0 before its first read and then after every second
// read up to the transducer 1 bias of channel 1 (90; 100 follows the store), the download after the
// rows the list names, unevenly.
#pragma once

#include <array>

#include "devicedtm/family/whole_set_transfer.h"

namespace khx70 {

using krn40::kNoReport;
using krn40::TransferRow;

inline constexpr std::size_t kTransferCount = 26;

// name, slot, index, upload report before, download report after, upload report after, download
// report before
inline constexpr std::array<TransferRow, kTransferCount> kTransferTable = {{
    {u"TargetAI1", 1, 21, 0, kNoReport, kNoReport, 0},                  // 1: the download reports 0 first
    {u"OutScaleAI1", 1, 28, kNoReport, 10, 10},                         // 2
    {u"ChannelAI1", 1, 30, kNoReport, kNoReport, kNoReport},            // 3
    {u"DampingAI1", 1, 32, kNoReport, 20, 20},                          // 4
    {u"FailSafeTypeAI1", 1, 33, kNoReport, kNoReport, kNoReport},       // 5
    {u"FailSafeValueAI1", 1, 34, kNoReport, 30, 30},                    // 6
    {u"TargetAI2", 2, 21, kNoReport, kNoReport, kNoReport},             // 7
    {u"OutScaleAI2", 2, 28, kNoReport, 40, 40},                         // 8
    {u"ChannelAI2", 2, 30, kNoReport, kNoReport, kNoReport},            // 9
    {u"DampingAI2", 2, 32, kNoReport, 50, 50},                          // 10
    {u"FailSafeTypeAI2", 2, 33, kNoReport, kNoReport, kNoReport},       // 11
    {u"FailSafeValueAI2", 2, 34, kNoReport, kNoReport, 60},             // 12
    {u"MeasuredTypeTRD1", 3, 28, kNoReport, 60, kNoReport},             // 13
    {u"SensorTypeTRD1", 3, 30, kNoReport, kNoReport, 70},               // 14
    {u"SensorConnectionTRD1", 3, 52, kNoReport, kNoReport, kNoReport},  // 15
    {u"RjTypeTRD1", 3, 50, kNoReport, kNoReport, 80},                   // 16
    {u"OutScaleTRD1", 3, 78, kNoReport, 70, kNoReport},                 // 17
    {u"Channel1TRD1", 3, 35, kNoReport, kNoReport, 90},                 // 18
    {u"Channel2TRD1", 3, 36, kNoReport, kNoReport, kNoReport},          // 19
    {u"MeasuredTypeTRD2", 4, 28, kNoReport, 80, kNoReport},             // 20
    {u"SensorTypeTRD2", 4, 30, kNoReport, kNoReport, kNoReport},        // 21
    {u"SensorConnectionTRD2", 4, 52, kNoReport, kNoReport, kNoReport},  // 22
    {u"RjTypeTRD2", 4, 50, kNoReport, 90, kNoReport},                   // 23
    {u"OutScaleTRD2", 4, 78, kNoReport, kNoReport, kNoReport},          // 24
    {u"Channel1TRD2", 4, 35, kNoReport, kNoReport, kNoReport},          // 25
    {u"Channel2TRD2", 4, 36, kNoReport, 100, kNoReport},                // 26
}};

}  // namespace khx70
