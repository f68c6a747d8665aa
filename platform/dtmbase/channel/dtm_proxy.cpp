/*
 * Reaches another DTM through the frame's topology and exchanges its bus information as parameter
 * XML. LoadDTM has to succeed first: reads and writes go through Require, which raises while no
 * parameter interface is held. Each read fetches the document from the child again; a write
 * fetches it, strips what the child is to keep, puts the bus information in and hands it back.
 */
#include "dtmbase/channel/dtm_proxy.h"

#include "com/errors.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/notification.h"
#include "fdt/channel_services.h"
#include "xml/dom.h"

void CDTMProxy::LoadDTM(const std::u16string& systemTag) {
  // Dropped before the lookup, so a load that fails leaves the proxy unbound instead of still
  // bound to the previous DTM.
  parameters_.reset();
  systemTag_ = systemTag;
  const com::ComPtr<fdt::IFdtContainer> container = owner_.GetFdtContainer();
  const auto topology = container.As<fdt::IFdtTopology>();
  if (!topology) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"The frame offers no topology");
  fdt::IDtm* dtm = nullptr;
  if (FAILED(topology->GetDtmForSystemTag(systemTag, &dtm)) || !dtm)
    THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"No DTM with the system tag '" + systemTag + u"'");
  // Takes over the reference the topology handed out, so it is released on each way out, the raise
  // below included.
  const auto child = com::ComPtr<fdt::IDtm>::Attach(dtm);
  parameters_ = child.As<fdt::IDtmParameter>();
  if (!parameters_)
    THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"DTM '" + systemTag + u"' offers no parameters");
}

com::ComPtr<fdt::IDtmParameter> CDTMProxy::Require() const {
  if (!parameters_) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"CDTMProxy: no DTM loaded");
  return parameters_;
}

std::u16string CDTMProxy::ParametersText() const {
  std::u16string document;
  if (FAILED(Require()->GetParameters(u"", &document)))
    THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, u"GetParameters of '" + systemTag_ + u"' failed");
  return document;
}

void CDTMProxy::GetBusInformation(CMasterSlaveBusInfo& busInformation) {
  busInformation.Parse(ParametersText());
}

std::u16string CDTMProxy::GetTag() {
  CDTMParameterDocumentImpl document;
  document.LoadXml(ParametersText());
  return document.GetTag();
}

void CDTMProxy::SetBusInformation(const CMasterSlaveBusInfo& busInformation) {
  const auto child = Require();
  CDTMParameterDocumentImpl document;
  document.LoadXml(ParametersText());
  // The child's variables are left out, so it keeps them: an import that lands between the read
  // above and this write is not put back to what was read.
  for (const xml::Node& variables : document.GetDOM().SelectNodes(u"//ExportedVariables"))
    variables.Parent().RemoveChild(variables);
  // Nor the tag, for the same reason: the child keeps its own.
  for (xml::Node device : document.GetDOM().SelectNodes(u"//DtmDevice")) device.RemoveAttribute(u"fdt:tag");
  document.PutBusInformation(busInformation);
  VARIANT_BOOL accepted = VARIANT_FALSE;
  // Success of the call is not enough: a child that returns S_OK but leaves accepted at
  // VARIANT_FALSE has refused as well.
  if (FAILED(child->SetParameters(u"", document.GetXML(), &accepted)) || accepted != VARIANT_TRUE)
    THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, u"DTM '" + systemTag_ + u"' refused its bus information");
}
