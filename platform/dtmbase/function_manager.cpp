/*
 * Holds the functions a core registers and an optional functions document, and decides from both
 * what the frame sees and may run. GetXML takes the held document, or builds one from the
 * registrations, and lets a hook edit the copy. ParseFunctionCall yields the kind of id that
 * ExecuteFunction takes, checks against document and registrations, and passes to the invoke hook.
 * One recursive mutex guards both stores and is released before either hook is called.
 */
#include "dtmbase/function_manager.h"

#include <algorithm>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/callback.h"
#include "dtmbase/language_support.h"
#include "xml/dom.h"

namespace {

const std::u16string kNoApplicationId;
constexpr const char16_t* kFunctionsNamespace = u"x-schema:DTMFunctionsSchema.xml";
constexpr const char16_t* kDataTypesNamespace = u"x-schema:FDTDataTypesSchema.xml";
constexpr const char16_t* kApplicationIdNamespace = u"x-schema:FDTApplicationIdSchema.xml";

// The element of function `id` in a functions document, or a null node.
xml::Node FindFunctionElement(const xml::Document& document, int id) {
  // Ids are compared as text, so 7 matches functionId "7" but not "07". StandardFunction elements
  // are searched before Function elements, and the first match wins.
  const std::u16string wanted = com::FormatDecimal(id);
  for (const char16_t* name : {u"//StandardFunction", u"//Function"})
    for (const xml::Node& element : document.SelectNodes(name))
      if (element.GetAttribute(u"functionId") == wanted) return element;
  return {};
}

}  // namespace

CFunctionBase::CFunctionBase(int id, std::u16string textKey, Availability available, bool printable)
    : id_(id), textKey_(std::move(textKey)), available_(std::move(available)), printable_(printable) {}

const std::u16string& CFunctionBase::GetApplicationId() const {
  return kNoApplicationId;
}

// The base is built first and takes a copy of progId as its text key; only then is progId moved
// into the member.
CFunctionActiveX::CFunctionActiveX(int id, std::u16string progId, CUIManager& uiManager,
                                   std::u16string applicationId, Availability available, bool printable)
    : CFunctionBase(id, progId, std::move(available), printable),
      progId_(std::move(progId)),
      uiManager_(uiManager),
      applicationId_(std::move(applicationId)) {}

CFunctionManagerImpl::CFunctionManagerImpl(IDTMBaseCallback& hooks) : hooks_(hooks) {}

bool CFunctionManagerImpl::HasDocument() const {
  std::lock_guard lock(mutex_);
  return document_.has_value();
}

void CFunctionManagerImpl::SetDocument(const std::u16string& functionsDocument) {
  std::lock_guard lock(mutex_);
  document_ = functionsDocument;
}

// Registration order becomes element order in the built document. The vector owns functions
// through unique_ptr, so a pointer from Find stays valid when the vector grows.
void CFunctionManagerImpl::RegisterFunction(std::unique_ptr<CFunctionBase> function) {
  if (!function) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"No function to register");
  std::lock_guard lock(mutex_);
  if (Find(function->GetId()))
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE,
                         u"Function " + com::FormatDecimal(function->GetId()) + u" is registered already");
  functions_.push_back(std::move(function));
}

// Takes no lock itself; the callers hold mutex_.
const CFunctionBase* CFunctionManagerImpl::Find(int id) const {
  const auto it =
      std::find_if(functions_.begin(), functions_.end(), [&](const auto& f) { return f->GetId() == id; });
  return it == functions_.end() ? nullptr : it->get();
}

bool CFunctionManagerImpl::IsRegistered(int id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

bool CFunctionManagerImpl::IsUserInterfaceFunction(int id) const {
  std::lock_guard lock(mutex_);
  const CFunctionBase* f = Find(id);
  return f && f->IsUserInterface();
}

std::optional<std::u16string> CFunctionManagerImpl::ProgIdFor(int id) const {
  std::lock_guard lock(mutex_);
  // The cast of a null pointer is null too, so an unknown id and a plain function both end in
  // nullopt.
  const auto* f = dynamic_cast<const CFunctionActiveX*>(Find(id));
  if (!f) return std::nullopt;
  return f->GetProgId();
}

// Expects the caller to hold mutex_. The availability callbacks run under that lock; because it is
// recursive, a callback may call the manager again on the same thread.
std::u16string CFunctionManagerImpl::BuildFromRegistrations() const {
  xml::Document document;
  xml::Node root = document.CreateRoot(u"FDT", kFunctionsNamespace);
  root.SetAttribute(u"xmlns:fdt", kDataTypesNamespace);
  root.SetAttribute(u"xmlns:appId", kApplicationIdNamespace);
  xml::Node functions = root.AppendElement(u"Functions");
  functions.SetAttribute(u"label", u"");
  functions.SetAttribute(u"fdt:name", u"");
  functions.SetAttribute(u"help", u"");
  for (const auto& f : functions_) {
    xml::Node element = functions.AppendElement(f->IsUserInterface() ? u"StandardFunction" : u"Function");
    // A user-interface function gets an empty name, as its text key is the ProgID and not a text
    // to translate.
    element.SetAttribute(u"fdt:name", f->IsUserInterface()
                                          ? u""
                                          : CLanguageSupportImpl::Instance().Translate(f->GetTextKey()));
    element.SetAttribute(u"help", u"");
    element.SetAttribute(u"functionId", com::FormatDecimal(f->GetId()));
    xml::Node status = element.AppendElement(u"Status");
    status.SetAttribute(u"toggle", u"0");
    status.SetAttribute(u"checked", u"0");
    status.SetAttribute(u"enabled", f->IsAvailable() ? u"1" : u"0");
    status.SetAttribute(u"hidden", u"0");
    status.SetAttribute(u"separator", u"0");
    if (!f->GetApplicationId().empty())
      element.AppendElement(u"appId:ApplicationId").SetAttribute(u"applicationId", f->GetApplicationId());
  }
  return document.Xml();
}

std::u16string CFunctionManagerImpl::GetXML() {
  std::u16string text;
  {
    std::lock_guard lock(mutex_);
    text = document_ ? *document_ : BuildFromRegistrations();
  }
  // Runs outside the lock on a local copy, so the hook's changes reach this caller only and the
  // held document stays as taken.
  hooks_.Callback_ModifyFunctions(text);
  return text;
}

// A registered function that is unavailable now is refused, whatever the document says. Without a
// document, registration decides; with one, the element must be found there, and an id that is
// listed but not registered can pass.
bool CFunctionManagerImpl::CheckFunctionAvailable(int id) const {
  std::lock_guard lock(mutex_);
  const CFunctionBase* registered = Find(id);
  if (registered && !registered->IsAvailable()) return false;
  if (!document_) return registered != nullptr;
  xml::Document document;
  if (!document.LoadXml(*document_)) return false;
  const xml::Node element = FindFunctionElement(document, id);
  if (!element) return false;
  const xml::Node status = element.FirstChildElement(u"Status");
  // A missing Status counts as enabled. One that is present needs exactly "1", so "0" and "true"
  // both refuse.
  return !status || status.GetAttribute(u"enabled") == u"1";
}

bool CFunctionManagerImpl::ExecuteFunction(int id, const std::u16string& invokeId, std::u16string& reply,
                                           bool* goesOn) {
  *goesOn = false;
  // Each check locks and unlocks by itself, so the hook below runs without the lock. goesOn must
  // not be null; it is false already, so a refusal leaves it false.
  if (!CheckFunctionAvailable(id))
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"Function " + com::FormatDecimal(id) + u" is not available");
  if (IsUserInterfaceFunction(id))
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"Function " + com::FormatDecimal(id) + u" (is user interface!)");
  return hooks_.Callback_InvokeFunction(id, invokeId, reply, goesOn);
}

int CFunctionManagerImpl::ParseFunctionCall(const std::u16string& functionCall) {
  xml::Document document;
  if (!document.LoadXml(functionCall)) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The function call is not XML");
  const xml::Node id = document.SelectSingleNode(u"//@functionId");
  // The bounds are those of a 32-bit int, so the cast below cannot change the value.
  const auto value = id ? com::ParseDecimalStrict(id.Text(), INT32_MIN, INT32_MAX) : std::nullopt;
  if (!value) THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"The function call names no function id");
  return static_cast<int>(*value);
}
