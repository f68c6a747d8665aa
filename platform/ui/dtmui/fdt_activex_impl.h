// The ActiveX control base of the interface controls: it keeps the control's ProgID, edit model,
// DTM and invoke id, owns the control's window with its controller and areas, registers the
// control with the DTM on Init, builds the user interface, and queues the DTM's notifications to
// the control's window.
#pragma once

#include <memory>
#include <string>

#include "com/object.h"
#include "dtmbase/services.h"
#include "fdt/dtm.h"
#include "ui/dtmui/edit_model_base.h"
#include "ui/dtmui/ui_controller.h"
#include "ui/widget.h"

// The schema a function-call document must name for Init to accept it.
inline constexpr char16_t kFunctionCallSchema[] = u"x-schema:DTMFunctionCallSchema.xml";

class CFdtActiveXImpl {
 public:
  CFdtActiveXImpl();
  virtual ~CFdtActiveXImpl();

  void SetProgId(const std::u16string& progId) { progId_ = progId; }
  const std::u16string& GetProgId() const { return progId_; }
  void SetEditModel(CEditModelBase* editModel) { editModel_ = editModel; }

  // IDtmActiveXControl::Init: false for a null DTM or a function call that does not name the
  // function-call schema; otherwise registers the control with the DTM, builds the user interface
  // and answers true.
  HRESULT Init(const std::u16string& invokeId, const std::u16string& functionCall, fdt::IDtm* dtm,
               VARIANT_BOOL* result);
  // The frame of this platform hands no function-call document: Init without one.
  HRESULT Init(const std::u16string& invokeId, fdt::IDtm* dtm, VARIANT_BOOL* result);
  HRESULT PrepareToRelease(VARIANT_BOOL* result);
  // Queues the notification to the control's window; it reaches the controller, the areas, the
  // edit model and the active view when the window's messages are pumped.
  HRESULT UpdateUI(long code, const std::u16string& text);

  ui::Panel& Window() { return *window_; }
  CUIController& Controller() { return *controller_; }
  const std::u16string& GetInvokeId() const { return invokeId_; }
  bool UserInterfaceCreated() const { return uiCreated_; }

 protected:
  // The control's COM identity (its controlling IUnknown); empty when it offers none.
  virtual com::ComPtr<com::IUnknown> GetControlIdentity() = 0;
  // The control's window, to which deferred notifications are posted.
  virtual ui::Widget* GetControlWindow() { return window_.get(); }

 private:
  std::u16string UserLevelOf(fdt::IDtm* dtm) const;

  std::u16string progId_;
  CEditModelBase* editModel_ = nullptr;
  std::unique_ptr<ui::Panel> window_;
  std::unique_ptr<CUIController> controller_;
  com::ComPtr<fdt::IDtm> dtm_;
  com::ComPtr<IDTMBaseServices> services_;
  // The control's own interface as registered with the DTM; not counted, or the control would keep
  // itself alive.
  fdt::IDtmActiveXControl* registered_ = nullptr;
  std::u16string invokeId_;
  bool uiCreated_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
