/*
 * Builds a one-line message document and passes it to the frame's dialog. ShowDialog builds the
 * message before its own try block, so an unknown type or a failed build reaches the caller as an
 * exception, while whatever the frame throws is turned into E_FAIL and ends in the log.
 */
#include "dtmbase/user_dialog.h"

#include "com/errors.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/exception_guard.h"
#include "dtmbase/logger.h"
#include "dtmbase/notification.h"
#include "xml/dom.h"

namespace {

// Indexed by the message type, so the order must follow CUserDialog::MessageType: type 2 gives
// messageQuestion.
constexpr const char16_t* kMessageTypes[] = {u"messageExclamation", u"messageInformation", u"messageQuestion",
                                             u"messageStop"};

}  // namespace

std::u16string CUserDialog::BuildUserMessage(int type, const std::u16string& title,
                                             const std::u16string& text) {
  if (type < 0 || type >= static_cast<int>(std::size(kMessageTypes)))
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Unknown user message type");
  try {
    xml::Document document;
    xml::Node root = document.CreateRoot(u"FDT", u"x-schema:FDTUserMessageSchema.xml");
    xml::Node message = root.AppendElement(u"UserMessage");
    message.SetAttribute(u"title", title);
    message.SetAttribute(u"messageType", kMessageTypes[type]);
    message.SetAttribute(u"buttons", u"buttonsOk");
    message.SetAttribute(u"defaultButton", u"buttonOk");
    message.AppendElement(u"Line").SetAttribute(u"text", text);
    return document.Xml();
  } catch (...) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The user message cannot be built");
  }
}

void CUserDialog::ShowDialog(int type, const std::u16string& title, const std::u16string& text) {
  const std::u16string message = BuildUserMessage(type, title, text);
  // Starts as a failure, so that a frame without a dialog interface is logged as one without a
  // further branch.
  HRESULT hr = E_FAIL;
  bool noFrame = false;
  try {
    if (auto dialog = container_.GetFdtDialog()) {
      std::u16string answer;
      hr = dialog->UserDialog(container_.GetSystemTag(), message, &answer);
    } else {
      // Without a dialog, the container tells a missing frame from a frame that offers none; only
      // the first is logged as information.
      noFrame = !container_.GetFdtContainer();
    }
  } catch (...) {
    hr = E_FAIL;
  }
  const std::u16string tag = SafeTag(dynamic_cast<IDTMStatus*>(&container_));
  // A DTM without a frame (one that let it go, or none yet) has nobody to show the message to.
  if (noFrame)
    CLogger::Instance().Log(LOG_LEVEL_INFO, tag, KRN_HERE, u"UserDialog not shown: the DTM has no frame",
                            text);
  else if (FAILED(hr))
    CLogger::Instance().Log(LOG_LEVEL_ERROR, tag, KRN_HERE, u"UserDialog failed!");
}
