// The whole-set transfer list of the KRN40-P: the 120 device variables of the data set in data-set
// order, each with the DP-V1 address at which the upload reads it and the download writes it, and
// the progress each transfer reports around it. Row k is data-set variable k (PVTypeTRD, which no
// transfer touches, is not counted), reply element k of the upload and write k of the download.
//
// DI channel n lies in slot 13 + n (indexes 21, 31, 36, 37, 26: the output comes last), DO channel n
// in slot 5 + n (indexes 21, 34, 35, 36, 37). The two progress schedules differ on purpose: the
// upload reports before the first read of DI channels 1 to 9 and 11, the download after every second
// DI channel, after DO channel 1 and after the last write.
#pragma once

#include <array>

#include "devicedtm/family/whole_set_transfer.h"

namespace krn40 {

// Sixteen DI channels and eight DO channels with five variables each: 80 + 40 = 120. The count
// fixes the array's size, so a surplus row does not compile, but a missing one does: the array is
// then filled up at its end with a default row. Change the count and the rows together.
inline constexpr std::size_t kTransferCount = 120;

// The fields are name, slot, index, the upload's report before the read and the download's report
// after the write. Only the first row goes on to the seventh field, the download's report before
// its write; the others leave the last two at their defaults. DownloadAll pairs rows with
// variables by position, skipping variable 0, so moving a row alone would put a value at another
// parameter's address. DI channel n starts at row 5(n - 1) + 1 and DO channel n at 80 + 5(n - 1) +
// 1: DO 3 fills rows 91 to 95 in slot 8.
inline constexpr std::array<TransferRow, kTransferCount> kTransferTable = {{
    {u"TargetDI1", 14, 21, 0, kNoReport, kNoReport, 0},    // 1: the download reports 0 first
    {u"InvertDI1", 14, 31, kNoReport, kNoReport},          // 2
    {u"FailSafeTypeDI1", 14, 36, kNoReport, kNoReport},    // 3
    {u"FailSafeValueDI1", 14, 37, kNoReport, kNoReport},   // 4
    {u"DIOutDI1", 14, 26, kNoReport, 10},                  // 5
    {u"TargetDI2", 15, 21, 10, kNoReport},                 // 6
    {u"InvertDI2", 15, 31, kNoReport, kNoReport},          // 7
    {u"FailSafeTypeDI2", 15, 36, kNoReport, kNoReport},    // 8
    {u"FailSafeValueDI2", 15, 37, kNoReport, kNoReport},   // 9
    {u"DIOutDI2", 15, 26, kNoReport, kNoReport},           // 10
    {u"TargetDI3", 16, 21, 20, kNoReport},                 // 11
    {u"InvertDI3", 16, 31, kNoReport, kNoReport},          // 12
    {u"FailSafeTypeDI3", 16, 36, kNoReport, kNoReport},    // 13
    {u"FailSafeValueDI3", 16, 37, kNoReport, kNoReport},   // 14
    {u"DIOutDI3", 16, 26, kNoReport, 20},                  // 15
    {u"TargetDI4", 17, 21, 30, kNoReport},                 // 16
    {u"InvertDI4", 17, 31, kNoReport, kNoReport},          // 17
    {u"FailSafeTypeDI4", 17, 36, kNoReport, kNoReport},    // 18
    {u"FailSafeValueDI4", 17, 37, kNoReport, kNoReport},   // 19
    {u"DIOutDI4", 17, 26, kNoReport, kNoReport},           // 20
    {u"TargetDI5", 18, 21, 40, kNoReport},                 // 21
    {u"InvertDI5", 18, 31, kNoReport, kNoReport},          // 22
    {u"FailSafeTypeDI5", 18, 36, kNoReport, kNoReport},    // 23
    {u"FailSafeValueDI5", 18, 37, kNoReport, kNoReport},   // 24
    {u"DIOutDI5", 18, 26, kNoReport, 30},                  // 25
    {u"TargetDI6", 19, 21, 50, kNoReport},                 // 26
    {u"InvertDI6", 19, 31, kNoReport, kNoReport},          // 27
    {u"FailSafeTypeDI6", 19, 36, kNoReport, kNoReport},    // 28
    {u"FailSafeValueDI6", 19, 37, kNoReport, kNoReport},   // 29
    {u"DIOutDI6", 19, 26, kNoReport, kNoReport},           // 30
    {u"TargetDI7", 20, 21, 60, kNoReport},                 // 31
    {u"InvertDI7", 20, 31, kNoReport, kNoReport},          // 32
    {u"FailSafeTypeDI7", 20, 36, kNoReport, kNoReport},    // 33
    {u"FailSafeValueDI7", 20, 37, kNoReport, kNoReport},   // 34
    {u"DIOutDI7", 20, 26, kNoReport, 40},                  // 35
    {u"TargetDI8", 21, 21, 70, kNoReport},                 // 36
    {u"InvertDI8", 21, 31, kNoReport, kNoReport},          // 37
    {u"FailSafeTypeDI8", 21, 36, kNoReport, kNoReport},    // 38
    {u"FailSafeValueDI8", 21, 37, kNoReport, kNoReport},   // 39
    {u"DIOutDI8", 21, 26, kNoReport, kNoReport},           // 40
    {u"TargetDI9", 22, 21, 80, kNoReport},                 // 41
    {u"InvertDI9", 22, 31, kNoReport, kNoReport},          // 42
    {u"FailSafeTypeDI9", 22, 36, kNoReport, kNoReport},    // 43
    {u"FailSafeValueDI9", 22, 37, kNoReport, kNoReport},   // 44
    {u"DIOutDI9", 22, 26, kNoReport, 50},                  // 45
    {u"TargetDI10", 23, 21, kNoReport, kNoReport},         // 46
    {u"InvertDI10", 23, 31, kNoReport, kNoReport},         // 47
    {u"FailSafeTypeDI10", 23, 36, kNoReport, kNoReport},   // 48
    {u"FailSafeValueDI10", 23, 37, kNoReport, kNoReport},  // 49
    {u"DIOutDI10", 23, 26, kNoReport, kNoReport},          // 50
    {u"TargetDI11", 24, 21, 90, kNoReport},                // 51
    {u"InvertDI11", 24, 31, kNoReport, kNoReport},         // 52
    {u"FailSafeTypeDI11", 24, 36, kNoReport, kNoReport},   // 53
    {u"FailSafeValueDI11", 24, 37, kNoReport, kNoReport},  // 54
    {u"DIOutDI11", 24, 26, kNoReport, 60},                 // 55
    {u"TargetDI12", 25, 21, kNoReport, kNoReport},         // 56
    {u"InvertDI12", 25, 31, kNoReport, kNoReport},         // 57
    {u"FailSafeTypeDI12", 25, 36, kNoReport, kNoReport},   // 58
    {u"FailSafeValueDI12", 25, 37, kNoReport, kNoReport},  // 59
    {u"DIOutDI12", 25, 26, kNoReport, kNoReport},          // 60
    {u"TargetDI13", 26, 21, kNoReport, kNoReport},         // 61
    {u"InvertDI13", 26, 31, kNoReport, kNoReport},         // 62
    {u"FailSafeTypeDI13", 26, 36, kNoReport, kNoReport},   // 63
    {u"FailSafeValueDI13", 26, 37, kNoReport, kNoReport},  // 64
    {u"DIOutDI13", 26, 26, kNoReport, 70},                 // 65
    {u"TargetDI14", 27, 21, kNoReport, kNoReport},         // 66
    {u"InvertDI14", 27, 31, kNoReport, kNoReport},         // 67
    {u"FailSafeTypeDI14", 27, 36, kNoReport, kNoReport},   // 68
    {u"FailSafeValueDI14", 27, 37, kNoReport, kNoReport},  // 69
    {u"DIOutDI14", 27, 26, kNoReport, kNoReport},          // 70
    {u"TargetDI15", 28, 21, kNoReport, kNoReport},         // 71
    {u"InvertDI15", 28, 31, kNoReport, kNoReport},         // 72
    {u"FailSafeTypeDI15", 28, 36, kNoReport, kNoReport},   // 73
    {u"FailSafeValueDI15", 28, 37, kNoReport, kNoReport},  // 74
    {u"DIOutDI15", 28, 26, kNoReport, 80},                 // 75
    {u"TargetDI16", 29, 21, kNoReport, kNoReport},         // 76
    {u"InvertDI16", 29, 31, kNoReport, kNoReport},         // 77
    {u"FailSafeTypeDI16", 29, 36, kNoReport, kNoReport},   // 78
    {u"FailSafeValueDI16", 29, 37, kNoReport, kNoReport},  // 79
    {u"DIOutDI16", 29, 26, kNoReport, kNoReport},          // 80
    {u"TargetDO1", 6, 21, kNoReport, kNoReport},           // 81
    {u"InvertDO1", 6, 34, kNoReport, kNoReport},           // 82
    {u"FailSafeTimeDO1", 6, 35, kNoReport, kNoReport},     // 83
    {u"FailSafeTypeDO1", 6, 36, kNoReport, kNoReport},     // 84
    {u"FailSafeValueDO1", 6, 37, kNoReport, 90},           // 85
    {u"TargetDO2", 7, 21, kNoReport, kNoReport},           // 86
    {u"InvertDO2", 7, 34, kNoReport, kNoReport},           // 87
    {u"FailSafeTimeDO2", 7, 35, kNoReport, kNoReport},     // 88
    {u"FailSafeTypeDO2", 7, 36, kNoReport, kNoReport},     // 89
    {u"FailSafeValueDO2", 7, 37, kNoReport, kNoReport},    // 90
    {u"TargetDO3", 8, 21, kNoReport, kNoReport},           // 91
    {u"InvertDO3", 8, 34, kNoReport, kNoReport},           // 92
    {u"FailSafeTimeDO3", 8, 35, kNoReport, kNoReport},     // 93
    {u"FailSafeTypeDO3", 8, 36, kNoReport, kNoReport},     // 94
    {u"FailSafeValueDO3", 8, 37, kNoReport, kNoReport},    // 95
    {u"TargetDO4", 9, 21, kNoReport, kNoReport},           // 96
    {u"InvertDO4", 9, 34, kNoReport, kNoReport},           // 97
    {u"FailSafeTimeDO4", 9, 35, kNoReport, kNoReport},     // 98
    {u"FailSafeTypeDO4", 9, 36, kNoReport, kNoReport},     // 99
    {u"FailSafeValueDO4", 9, 37, kNoReport, kNoReport},    // 100
    {u"TargetDO5", 10, 21, kNoReport, kNoReport},          // 101
    {u"InvertDO5", 10, 34, kNoReport, kNoReport},          // 102
    {u"FailSafeTimeDO5", 10, 35, kNoReport, kNoReport},    // 103
    {u"FailSafeTypeDO5", 10, 36, kNoReport, kNoReport},    // 104
    {u"FailSafeValueDO5", 10, 37, kNoReport, kNoReport},   // 105
    {u"TargetDO6", 11, 21, kNoReport, kNoReport},          // 106
    {u"InvertDO6", 11, 34, kNoReport, kNoReport},          // 107
    {u"FailSafeTimeDO6", 11, 35, kNoReport, kNoReport},    // 108
    {u"FailSafeTypeDO6", 11, 36, kNoReport, kNoReport},    // 109
    {u"FailSafeValueDO6", 11, 37, kNoReport, kNoReport},   // 110
    {u"TargetDO7", 12, 21, kNoReport, kNoReport},          // 111
    {u"InvertDO7", 12, 34, kNoReport, kNoReport},          // 112
    {u"FailSafeTimeDO7", 12, 35, kNoReport, kNoReport},    // 113
    {u"FailSafeTypeDO7", 12, 36, kNoReport, kNoReport},    // 114
    {u"FailSafeValueDO7", 12, 37, kNoReport, kNoReport},   // 115
    {u"TargetDO8", 13, 21, kNoReport, kNoReport},          // 116
    {u"InvertDO8", 13, 34, kNoReport, kNoReport},          // 117
    {u"FailSafeTimeDO8", 13, 35, kNoReport, kNoReport},    // 118
    {u"FailSafeTypeDO8", 13, 36, kNoReport, kNoReport},    // 119
    {u"FailSafeValueDO8", 13, 37, kNoReport, 100},         // 120
}};

}  // namespace krn40
