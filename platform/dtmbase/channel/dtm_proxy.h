// CDTMProxy: a DTM's hold on another DTM of the project (a child below its channel), found by system
// tag through the frame's topology. The child's bus information travels through the child's own
// parameter document, so the child takes a new address through its parameter hooks and never keeps
// a stale copy.
#pragma once

#include <string>

#include "com/object.h"
#include "dtmbase/persistence/bus_information.h"
#include "fdt/dtm.h"

class IContainerServices;

class CDTMProxy {
 public:
  explicit CDTMProxy(IContainerServices& owner) : owner_(owner) {}

  // Binds the proxy to the DTM with that system tag. Raises CBaseException when the frame offers no
  // topology or knows no such DTM.
  void LoadDTM(const std::u16string& systemTag);
  // The child's bus information as its parameter document carries it.
  void GetBusInformation(CMasterSlaveBusInfo& busInformation);
  // Puts the bus information into the child's parameter document and hands that back to the child,
  // without its exported variables (the child keeps them). Raises CBaseException when the child
  // refuses it.
  void SetBusInformation(const CMasterSlaveBusInfo& busInformation);
  // The child's tag as its parameter document carries it ("" when it has none).
  std::u16string GetTag();
  void Release() { parameters_.reset(); }

 private:
  com::ComPtr<fdt::IDtmParameter> Require() const;
  // The child's parameter document as text.
  std::u16string ParametersText() const;
  IContainerServices& owner_;
  std::u16string systemTag_;
  com::ComPtr<fdt::IDtmParameter> parameters_;
};
