// The part of a user-interface control that talks to its DTM, without the screen: it registers
// with the DTM, sends requests through IUIServices as request documents, and prints every reply
// that reaches it through IUpdateUI (the DTM's user-interface thread delivers them).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/frame.h"
#include "frame/host/console.h"

namespace frame {

struct UiReply {
  long code = 0;
  std::u16string text;
};

class CConsoleControl : public com::Object<fdt::IDtmActiveXControl, IUpdateUI> {
 public:
  static com::ComPtr<CConsoleControl> Create(Console& console);

  // --- IDtmActiveXControl: this control is handed its DTM by the frame code itself.
  HRESULT Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result) override;
  HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
  // --- IUpdateUI
  HRESULT UpdateUI(long code, const std::u16string& text) override;

  // Whether each reply is printed as it comes (on by default); a caller that shows the values
  // itself turns it off.
  void SetEcho(bool echo);
  // Turns the echo off; answers how many replies had come, each of them printed.
  std::size_t StopEcho();
  // Prints a reply as the echo does.
  void Print(const UiReply& reply) const;

  std::vector<UiReply> Replies() const;
  std::size_t ReplyCount() const;
  // Waits until a reply other than a status note (code 1) has come and then nothing more for `quiet`,
  // or until `timeout`; `pump` runs between the waits (the frame's apartment).
  bool WaitForAnswer(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout,
                     const std::function<void()>& pump) const;
  // Waits until a reply from the `from`th on satisfies `wanted`, or until `timeout`; answers it.
  std::optional<UiReply> WaitForReply(const std::function<bool(const UiReply&)>& wanted, std::size_t from,
                                      std::chrono::milliseconds timeout,
                                      const std::function<void()>& pump) const;

 private:
  explicit CConsoleControl(Console& console) : console_(console) {}
  Console& console_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<UiReply> replies_;
  bool echo_ = true;
};

// A control's request document carries at least as many attributes as any device DTM of the family
// reads (a KRG60 write reads 36; each DTM ignores those past its own count); those without a value
// hold "None", the text that marks an attribute carrying nothing.
inline constexpr std::size_t kRequestAttributes = 36;
inline constexpr char16_t kNoValue[] = u"None";

// "<ViewData><ControlData Attribute1='...' ... Attribute36='None'/></ViewData>", the values in order
// (more than that are all written).
std::u16string BuildRequestDocument(const std::vector<std::u16string>& values);

}  // namespace frame
