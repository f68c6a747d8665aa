// CUserDialog: a modal FDT user message shown by the frame on behalf of the DTM.
#pragma once

#include <string>

class IContainerServices;

class CUserDialog {
 public:
  enum MessageType { kExclamation = 0, kInformation = 1, kQuestion = 2, kStop = 3 };

  explicit CUserDialog(IContainerServices& container) : container_(container) {}

  // Sends the user message to the frame's IFdtDialog::UserDialog with the system tag and returns when
  // that call returns; the answer is not used. When the frame offers no dialog interface, or the call
  // fails, it logs "UserDialog failed!" and returns; a DTM without a frame (released by it, or not
  // given one yet) only notes that the message was not shown. A message that cannot be built raises
  // CBaseException 526.
  void ShowDialog(int type, const std::u16string& title, const std::u16string& text);

  // The FDT user message: type 0 is "messageExclamation", one OK button ("buttonsOk", default
  // "buttonOk") and one line of text.
  static std::u16string BuildUserMessage(int type, const std::u16string& title, const std::u16string& text);

 private:
  IContainerServices& container_;
};
