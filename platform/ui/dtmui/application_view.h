// What the controller and the edit models call on a view.
#pragma once

#include <string>

#include "ui/widget.h"

class IUIController;

class IApplicationView {
 public:
  virtual ~IApplicationView() = default;
  virtual void SetController(IUIController* controller) = 0;
  virtual void SetViewId(long id) = 0;
  virtual long GetViewId() const = 0;
  // Fills the view's registered controls from a data-set document (ControlData elements by tag).
  virtual void SetViewData(const std::u16string& document) = 0;
  // "<ListOfControls id='...'>" with one Control per registered control.
  virtual std::u16string GetListOfControls() const = 0;
  // A notification of the DTM that reached the control.
  virtual void OnUpdateUI(long code, const std::u16string& text) = 0;
  // The view's window.
  virtual ui::Widget& GetWindow() = 0;
};

class IApplicationViewLayout {
 public:
  virtual ~IApplicationViewLayout() = default;
  // The scroll extent the view reports, in pixels.
  virtual ui::Rect GetScrollExtent() const = 0;
  virtual void SetScrollExtent(int width, int height) = 0;
  virtual ui::Rect GetScrollOffset() const = 0;
  virtual void ScrollTo(int x, int y) = 0;
};
