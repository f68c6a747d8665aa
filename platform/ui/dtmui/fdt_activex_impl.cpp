/*
 * Connects a control to its DTM and runs the life of its user interface. Init takes the
 * references, registers the control and, the first time an edit model is present, has it build the
 * screen through the controller. UpdateUI passes notifications on through the window's message
 * queue, so they are handled where that queue is pumped. PrepareToRelease undoes the registration
 * and drops the references, but leaves the window and controller in place.
 */
#include "ui/dtmui/fdt_activex_impl.h"

#include "xml/dom.h"

CFdtActiveXImpl::CFdtActiveXImpl()
    : window_(std::make_unique<ui::Panel>(u"control")),
      controller_(std::make_unique<CUIController>(*window_)) {
  // Made now, on the creating thread: notifications from other threads only post to it.
  window_->Env();
}

// Queued notifications hold a weak pointer to this flag and check it before they touch the object.
CFdtActiveXImpl::~CFdtActiveXImpl() {
  *alive_ = false;
}

HRESULT CFdtActiveXImpl::Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result) {
  // Passing the schema name itself as the document satisfies the check in the full Init.
  return Init(invokeId, kFunctionCallSchema, dtm, result);
}

HRESULT CFdtActiveXImpl::Init(const std::u16string& invokeId, const std::u16string& functionCall,
                              fdt::IDtm* dtm, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  // A refusal is an ordinary answer: S_OK with a false result, and nothing stored yet.
  if (!dtm || functionCall.find(kFunctionCallSchema) == std::u16string::npos) return S_OK;
  try {
    invokeId_ = invokeId;
    dtm_ = com::ComPtr<fdt::IDtm>(dtm);
    services_ = dtm_.As<IDTMBaseServices>();
    if (services_) {
      registered_ = GetControlIdentity().As<fdt::IDtmActiveXControl>().get();
      VARIANT_BOOL registeredFlag = VARIANT_FALSE;
      services_->RegisterActiveXControl(progId_, invokeId_, registered_, 0, &registeredFlag);
    }
    *result = VARIANT_TRUE;
    if (editModel_ && !uiCreated_) {
      controller_->SetUserLevel(UserLevelOf(dtm));
      // The callback interface is optional for an edit model. If the cast gives null, the
      // controller sends no events.
      controller_->SetEventCallback(dynamic_cast<IUIEventCallback*>(editModel_));
      editModel_->Initialize(controller_.get(), services_, invokeId_, progId_);
      uiCreated_ = true;
      editModel_->CreateUserInterface();
      // This must come after CreateUserInterface, which is where the edit model can add the
      // entries and views to choose from.
      controller_->SelectFirstEntry();
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  try {
    // The edit model lets go first, while the control still holds its own services reference for
    // unregistering. A model that answers false keeps its interfaces, but the release goes on.
    if (editModel_ && editModel_->CanRelease()) editModel_->ReleaseInterfaces();
    if (services_ && registered_) services_->UnregisterActiveXControl(registered_);
  } catch (...) {
    // Releasing goes on whatever the DTM does.
  }
  registered_ = nullptr;
  services_.reset();
  dtm_.reset();
  *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT CFdtActiveXImpl::UpdateUI(long code, const std::u16string& text) {
  ui::Widget* window = GetControlWindow();
  if (!window) return E_FAIL;
  std::weak_ptr<bool> alive = alive_;
  // Code and text are captured by value, since the caller's string may be gone when the message
  // runs.
  window->Env().queue.Post([this, alive, code, text] {
    const auto living = alive.lock();
    if (!living || !*living) return;
    controller_->OnUpdateUI(code, text);
    if (editModel_) editModel_->OnUpdateUI(code, text);
  });
  return S_OK;
}

// A missing interface, a failed call, a document that does not load or one without the attribute
// all lead to the host's setting.
std::u16string CFdtActiveXImpl::UserLevelOf(fdt::IDtm* dtm) const {
  // The DTM's information may carry the logged-in user's level; else the host's own.
  if (auto information = com::QueryInterface<fdt::IDtmInformation>(dtm)) {
    std::u16string text;
    xml::Document doc;
    if (SUCCEEDED(information->GetInformation(u"", &text)) && doc.LoadXml(text))
      if (const xml::Node level = doc.SelectSingleNode(u"//@userLevel")) return level.Text();
  }
  return window_->Env().settings.userLevel;
}
