// The online-state reply a device DTM answers read 90 with; a control counts itself connected
// exactly when the reply is the first text.
#pragma once

inline constexpr char16_t kOnlineStateOnline[] = u"<DTMInfo state='Online' />";
inline constexpr char16_t kOnlineStateOffline[] = u"<DTMInfo state='OffLine' />";
inline constexpr char16_t kStateTextConnected[] = u"Connected";
inline constexpr char16_t kStateTextDisconnected[] = u"Disconnected";
