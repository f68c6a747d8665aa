// The FDT PROFIBUS DP-V1 communication documents as plain values. The device side builds requests
// and reads responses, the communication side reads requests and builds responses; both go through
// CDPV1XMLBuilder and CDPV1XMLExtractor, so element and attribute names always match.
//
// Each message lists its fields once, in `Fields`: the builder writes them in that order and the
// extractor reads them back. A field's presence says how it travels:
//   Required  attribute that must be there;
//   Optional  attribute left out when empty (text) or 0 (number), and read as such when missing;
//   Data      the byteArray of the message's fdt:CommunicationData child.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fdt::dpv1 {

inline constexpr std::u16string_view kNamespace = u"x-schema:FDTProfibusDPV1CommunicationSchema.xml";
inline constexpr std::u16string_view kDataTypesNamespace = u"x-schema:FDTDataTypesSchema.xml";

// errorCode of an answer that reports no error.
inline constexpr std::u16string_view kNoError = u"000000";

// communicationError values of a CommunicationError answer.
inline constexpr std::u16string_view kNoConnection = u"noConnection";
inline constexpr std::u16string_view kUnknownError = u"unknownError";
inline constexpr std::u16string_view kBusy = u"busy";

enum class Presence { Required, Optional, Data };

// An errorCode reports an error when it holds any character other than '0'; absent (empty) or all
// zeros is success.
constexpr bool ReportsError(std::u16string_view errorCode) {
  return errorCode.find_first_not_of(u'0') != std::u16string_view::npos;
}

namespace detail {
// Fields shared by several messages.
template <class Self, class Visit>
void ConnectionAnswerFields(Self& m, Visit& v) {
  v(u"communicationReference", m.communicationReference, Presence::Required);
  v(u"busAddress", m.busAddress, Presence::Required);
  v(u"api", m.api, Presence::Optional);
  v(u"errorCode", m.errorCode, Presence::Optional);
}
template <class Self, class Visit>
void AddressFields(Self& m, Visit& v) {
  v(u"communicationReference", m.communicationReference, Presence::Required);
  v(u"slot", m.slot, Presence::Required);
  v(u"index", m.index, Presence::Required);
}
}  // namespace detail

struct ConnectRequest {
  static constexpr std::u16string_view kElement = u"ConnectRequest";
  std::uint8_t busAddress = 0;
  std::uint8_t api = 0;
  std::u16string systemTag;  // the requesting DTM's tag

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    v(u"busAddress", m.busAddress, Presence::Required);
    v(u"api", m.api, Presence::Optional);
    v(u"fdt:systemTag", m.systemTag, Presence::Optional);
  }
  bool operator==(const ConnectRequest&) const = default;
};

struct ConnectResponse {
  static constexpr std::u16string_view kElement = u"ConnectResponse";
  std::u16string communicationReference;
  std::uint8_t busAddress = 0;
  std::uint8_t api = 0;
  std::u16string errorCode{kNoError};

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::ConnectionAnswerFields(m, v);
  }
  bool operator==(const ConnectResponse&) const = default;
};

struct DisconnectRequest {
  static constexpr std::u16string_view kElement = u"DisconnectRequest";
  std::u16string communicationReference;

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    v(u"communicationReference", m.communicationReference, Presence::Required);
  }
  bool operator==(const DisconnectRequest&) const = default;
};

struct DisconnectResponse {
  static constexpr std::u16string_view kElement = u"DisconnectResponse";
  std::u16string communicationReference;
  std::uint8_t busAddress = 0;
  std::uint8_t api = 0;
  std::u16string errorCode{kNoError};

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::ConnectionAnswerFields(m, v);
  }
  bool operator==(const DisconnectResponse&) const = default;
};

struct ReadRequest {
  static constexpr std::u16string_view kElement = u"ReadRequest";
  std::u16string communicationReference;
  std::uint8_t slot = 0;
  std::uint8_t index = 0;

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::AddressFields(m, v);
  }
  bool operator==(const ReadRequest&) const = default;
};

struct WriteRequest {
  static constexpr std::u16string_view kElement = u"WriteRequest";
  std::u16string communicationReference;
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::u16string byteArray;  // the bytes to write as hex text, as the requester gave it

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::AddressFields(m, v);
    v(u"byteArray", m.byteArray, Presence::Data);
  }
  bool operator==(const WriteRequest&) const = default;
};

struct ReadResponse {
  static constexpr std::u16string_view kElement = u"ReadResponse";
  std::u16string communicationReference;
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::u16string errorCode{kNoError};
  std::optional<std::u16string> byteArray;  // the bytes read as upper-case hex; none when missing

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::AddressFields(m, v);
    v(u"errorCode", m.errorCode, Presence::Optional);
    v(u"byteArray", m.byteArray, Presence::Data);
  }
  bool operator==(const ReadResponse&) const = default;
};

struct WriteResponse {
  static constexpr std::u16string_view kElement = u"WriteResponse";
  std::u16string communicationReference;
  std::uint8_t slot = 0;
  std::uint8_t index = 0;
  std::u16string errorCode{kNoError};

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    detail::AddressFields(m, v);
    v(u"errorCode", m.errorCode, Presence::Optional);
  }
  bool operator==(const WriteResponse&) const = default;
};

// The answer of a channel that could not serve a request.
struct CommunicationError {
  static constexpr std::u16string_view kElement = u"fdt:CommunicationError";
  std::u16string communicationError;  // kNoConnection, kUnknownError, kBusy
  std::u16string tag;                 // the tag of the answering DTM

  template <class Self, class Visit>
  static void Fields(Self& m, Visit&& v) {
    v(u"communicationError", m.communicationError, Presence::Required);
    v(u"fdt:tag", m.tag, Presence::Optional);
  }
  bool operator==(const CommunicationError&) const = default;
};

using Message = std::variant<ConnectRequest, ConnectResponse, DisconnectRequest, DisconnectResponse,
                             ReadRequest, WriteRequest, ReadResponse, WriteResponse, CommunicationError>;

}  // namespace fdt::dpv1
