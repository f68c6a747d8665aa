// The function manager of one DTM instance: the functions document the frame reads, the functions
// registered by the core, and the execution of a function call.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class IDTMBaseCallback;
class CUIManager;

// A plain function: id, text key (translated through the language support), availability.
class CFunctionBase {
 public:
  using Availability = std::function<bool()>;
  CFunctionBase(int id, std::u16string textKey, Availability available = {}, bool printable = false);
  virtual ~CFunctionBase() = default;

  int GetId() const { return id_; }
  const std::u16string& GetTextKey() const { return textKey_; }
  bool IsPrintable() const { return printable_; }
  bool IsAvailable() const { return !available_ || available_(); }
  virtual bool IsUserInterface() const { return false; }
  virtual const std::u16string& GetApplicationId() const;

 private:
  int id_;
  std::u16string textKey_;
  Availability available_;
  bool printable_;
};

// A user-interface function: the frame opens the control named by the ProgID for it.
class CFunctionActiveX : public CFunctionBase {
 public:
  CFunctionActiveX(int id, std::u16string progId, CUIManager& uiManager, std::u16string applicationId = {},
                   Availability available = {}, bool printable = false);
  bool IsUserInterface() const override { return true; }
  const std::u16string& GetProgId() const { return progId_; }
  const std::u16string& GetApplicationId() const override { return applicationId_; }
  CUIManager& GetUIManager() const { return uiManager_; }

 private:
  std::u16string progId_;
  CUIManager& uiManager_;
  std::u16string applicationId_;
};

class CFunctionManagerImpl {
 public:
  explicit CFunctionManagerImpl(IDTMBaseCallback& hooks);

  // Whether a functions document was taken (SetDocument / LoadTemplate).
  bool HasDocument() const;
  // Takes the text as the DTM's functions document in place of the one held.
  void SetDocument(const std::u16string& functionsDocument);
  void LoadTemplate(const std::u16string& functionsDocument) { SetDocument(functionsDocument); }

  // Keeps and owns the function. An id registered already raises CBaseException.
  void RegisterFunction(std::unique_ptr<CFunctionBase> function);
  bool IsRegistered(int id) const;
  bool IsUserInterfaceFunction(int id) const;
  // The ProgID of the user-interface function `id`; nullopt for any other id.
  std::optional<std::u16string> ProgIdFor(int id) const;

  // The document the frame reads: the one taken, else one built from the registered functions;
  // then hook slot 20 may change it.
  std::u16string GetXML();

  // The function is in the current document and enabled there (Status/@enabled='1'), and a
  // registered function of that id is available now.
  bool CheckFunctionAvailable(int id) const;

  // Runs a function call of the frame. Answers the function's result; *goesOn tells that the core
  // reports the end itself. An unavailable or user-interface function raises CBaseException (the
  // latter with " (is user interface!)") and reaches no hook.
  bool ExecuteFunction(int id, const std::u16string& invokeId, std::u16string& reply, bool* goesOn);

  // The function id a frame's function call document names (its first functionId attribute);
  // raises CBaseException 526 for a document that is not XML or names none.
  static int ParseFunctionCall(const std::u16string& functionCall);

 private:
  std::u16string BuildFromRegistrations() const;
  const CFunctionBase* Find(int id) const;

  IDTMBaseCallback& hooks_;
  mutable std::recursive_mutex mutex_;
  std::optional<std::u16string> document_;
  std::vector<std::unique_ptr<CFunctionBase>> functions_;
};
