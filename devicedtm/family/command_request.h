// The record a device DTM queues to its command worker, and the parsed user-interface request a page
// command carries. Every device DTM of the family uses these; each sets its own count of values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum CommandKind : std::int32_t {
  Connect = 0,
  ReadBlock = 1,
  WriteBlock = 2,
  UploadAll = 3,
  DownloadAll = 4,
};

// The text of a request value that carries nothing.
inline constexpr char16_t kNoValueGiven[] = u"None";

// One parsed request: the code as received, the code as a number, and the values of Attribute1 ..
// AttributeN in that order.
struct UIRequest {
  std::u16string m_strCode;
  std::int32_t m_nCode = 0;
  std::vector<std::u16string> m_values;
  // The number of the last AttributeN that gives a value (any text but "None"), also beyond the
  // values read; 0 when none does. A request that gives more than it is meant to carry is refused.
  std::size_t m_nLastGiven = 0;
  // The id a control gave the request (attribute requestId of its ViewData), empty when none: a
  // page's reply carries it back, so that each control tells its own answers from another's.
  std::u16string m_strRequestId{};
  // A write's: the count of the DTM's writes its kept bytes were read at (attribute generation of the
  // page answer they came from; 0 when it carries none, and it is taken as it comes), and the name of
  // the control that sends it (attribute writer), whose own earlier writes do not hold it back.
  std::uint64_t m_nGeneration = 0;
  std::u16string m_strWriter{};

  // Value k counted from 1 as the request's attributes are; empty beyond the values held.
  const std::u16string& Value(std::size_t k) const;
};

// One queued command. Each record owns its copies: a later request never changes a queued command.
struct CommandRequest {
  std::int32_t m_nCommand = Connect;
  std::u16string m_bstrArgument;  // the frame's invoke id for UploadAll and DownloadAll, else empty
  UIRequest m_request;            // the page request for ReadBlock and WriteBlock, else empty
  // UploadAll: the instance's offline changes counted when the frame asked; its store keeps later ones.
  std::uint64_t m_nOfflineChangesSeen = 0;

  static CommandRequest ForConnect() { return CommandRequest{Connect, {}, {}, 0}; }
  static CommandRequest ForPage(CommandKind kind, UIRequest request) {
    return CommandRequest{kind, {}, std::move(request), 0};
  }
  static CommandRequest ForTransfer(CommandKind kind, std::u16string invokeId,
                                    std::uint64_t offlineChangesSeen) {
    return CommandRequest{kind, std::move(invokeId), {}, offlineChangesSeen};
  }
};
