/*
 * Opens and closes a connection: Initialize parses the request, and DoExecute then calls the
 * driver, moves the DTM's status and finishes with the matching answer. Bus address and api travel
 * from connect to disconnect as texts on the connection, so both answers name the values the
 * connect request brought.
 */
#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "dtmbase/dtm_status.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "quillondtm/jobs/comm_jobs.h"

namespace quillon {

using namespace fdt::dpv1;

void ThrowCommunicationError(const std::u16string& answer, const SourceLocation& where) {
  throw CBaseException(ERR_FDT_COMMUNICATION, answer, where);
}

void CCommJobConnect::Initialize(const std::u16string& invokeId,
                                 com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                 const std::u16string& document) {
  InitializeBase(invokeId, std::move(callback));
  const auto request = CDPV1XMLExtractor::ExtractAs<ConnectRequest>(document);
  if (const auto connection = GetConnection()) {
    // A bus address of 5 is stored as "5", handed to the driver in that form and turned back into
    // the byte 5 for the answer.
    connection->SetProperty(kBusAddressProperty, com::FormatDecimal(request.busAddress));
    connection->SetProperty(kApiProperty, com::FormatDecimal(request.api));
  }
}

void CCommJobConnect::DoExecute() {
  const auto connection = GetConnection();
  const std::u16string reference = connection->GetCommunicationReference();
  const std::u16string busAddress = connection->GetProperty(kBusAddressProperty);
  const std::uint8_t bus = CConversions::to_byte(busAddress);
  const std::uint8_t api = CConversions::to_byte(connection->GetProperty(kApiProperty));

  // A missing driver counts as a failed connect. The throw comes before the status is touched, so
  // a failed attempt leaves the DTM in the state it had.
  const bool connected = driver_ && driver_->Connect(reference, busAddress);
  if (!connected) ThrowCommunicationError(CommunicationErrorAnswer(kNoConnection), KRN_HERE);

  IDTMStatus& status = Environment().GetDtmStatus();
  // The second test reads the state afresh, so CommunicationSet passes through GoingOnline to
  // Online in one run. A DTM already Online matches neither test and stays as it is.
  if (status.GetState() == DtmState::CommunicationSet) status.SetState(DtmState::GoingOnline);
  if (status.GetState() == DtmState::GoingOnline) status.SetState(DtmState::Online);

  SetFdtVersion(1, 2, 1, 0);
  FinishJob(CDPV1XMLBuilder::Build(ConnectionAnswer<ConnectResponse>(reference, bus, api)));
}

void CCommJobDisconnect::Initialize(const std::u16string& invokeId, const std::u16string& document) {
  const auto request = CDPV1XMLExtractor::ExtractAs<DisconnectRequest>(document);
  InitializeBase(invokeId, request.communicationReference);
}

void CCommJobDisconnect::DoExecute(IConnection& connection) {
  const std::u16string reference = connection.GetCommunicationReference();
  const std::uint8_t bus = CConversions::to_byte(connection.GetProperty(kBusAddressProperty));
  const std::uint8_t api = CConversions::to_byte(connection.GetProperty(kApiProperty));

  if (driver_) {
    // Each connection has a link of its own: closing it leaves the others' links untouched.
    driver_->Disconnect(reference);
    // A count of 1 means this is the last connection; with two open the DTM stays Online for the
    // other.
    if (Environment().GetConnectionList().Count() == 1) {
      IDTMStatus& status = Environment().GetDtmStatus();
      if (status.GetState() == DtmState::Online) status.SetState(DtmState::GoingOffline);
      if (status.GetState() == DtmState::GoingOffline) status.SetState(DtmState::CommunicationSet);
    }
  }

  // Without a driver the disconnect is still answered, with the status unchanged.
  FinishJob(CDPV1XMLBuilder::Build(ConnectionAnswer<DisconnectResponse>(reference, bus, api)));
}

}  // namespace quillon
