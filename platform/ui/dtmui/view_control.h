// A base-library control placed on a view and registered with it under a tag: it shows the value
// of the data-set element with its tag and reports a state (1 to 4).
#pragma once

#include <string>

#include "xml/dom.h"

class IViewControl {
 public:
  virtual ~IViewControl() = default;
  virtual std::u16string GetTag() const = 0;
  virtual int GetState() const = 0;
  virtual void ShowData(const xml::Node& controlData) = 0;
};
