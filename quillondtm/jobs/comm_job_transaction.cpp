/*
 * Carries one read or write from request to answer. Initialize parses the request and takes a
 * pending place; Submit gives the operation to the driver, whose callback stores the outcome and
 * runs the job, so DoExecute only has to turn that outcome into an answer. Run without an outcome,
 * DoExecute makes the driver call itself.
 */
#include "com/text.h"
#include "dtmbase/channel/conversions.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "quillondtm/jobs/comm_jobs.h"

namespace quillon {

using namespace fdt::dpv1;

void CCommJobTransaction::Initialize(const std::u16string& invokeId, const std::u16string& document) {
  const Message message = CDPV1XMLExtractor::Extract(document);
  std::u16string reference;
  if (const auto* write = std::get_if<WriteRequest>(&message)) {
    isRead_ = false;
    writeData_ = write->byteArray;
    reference = write->communicationReference;
    slot_ = write->slot;
    index_ = write->index;
  } else if (const auto* read = std::get_if<ReadRequest>(&message)) {
    isRead_ = true;
    reference = read->communicationReference;
    slot_ = read->slot;
    index_ = read->index;
  } else {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"A transaction needs a ReadRequest or a WriteRequest");
  }
  InitializeBase(invokeId, reference);
  // Taken last, so a document refused above never counts against the limit.
  if (!pending_.Acquire()) throw CBaseException(ERR_BUSY, CommunicationErrorAnswer(kBusy), KRN_HERE);
}

bool CCommJobTransaction::Submit(const std::shared_ptr<CCommJobTransaction>& job) {
  if (!job->driver_) return false;
  const std::u16string reference = job->Connection().GetCommunicationReference();
  // The callback holds the job by shared_ptr, which keeps it alive until the driver has called
  // back, even after Submit has returned.
  auto finish = [job, reference](bool done, const std::u16string& data) {
    if (job->Connection().GetProperty(kAbortedProperty).empty()) {
      job->outcome_ = Outcome{done, data};
      job->Execute();
      return;
    }
    // The connection was aborted meanwhile: the requester hears that, not an answer.
    job->pending_.Release();
    job->Connection().GetCallback()->OnAbort(reference);
  };
  // The driver takes index before slot, while AddressAnswer takes slot before index; both are
  // bytes, so a swap would compile unnoticed.
  return job->isRead_ ? job->driver_->ReadAsync(reference, job->index_, job->slot_, std::move(finish))
                      : job->driver_->WriteAsync(reference, job->index_, job->slot_, job->writeData_,
                                                 std::move(finish));
}

std::u16string CCommJobTransaction::RefusalAnswer(const std::u16string& reference,
                                                  const std::u16string& errorCode) const {
  // The device's own refusal goes back in the answer's errorCode, so the requester can name it; a text
  // that is not a DP-V1 error (decode, code 1, code 2) is no refusal.
  const auto bytes = com::HexToBytes(errorCode);
  // Six hex digits make the three bytes needed; an empty text, as after a failure with no device
  // answer, ends here with an empty result.
  if (!bytes || bytes->size() != 3 || !ReportsError(errorCode)) return {};
  const auto refused = [&](auto response) {
    response.errorCode = com::BytesToHex(*bytes);
    return CDPV1XMLBuilder::Build(response);
  };
  return isRead_ ? refused(AddressAnswer<ReadResponse>(reference, slot_, index_))
                 : refused(AddressAnswer<WriteResponse>(reference, slot_, index_));
}

void CCommJobTransaction::DoExecute(IConnection& connection) {
  // Gives the place back also when a driver call, a conversion or the throw below leaves the
  // method early.
  struct GiveBack {
    CPendingTransaction& pending;
    ~GiveBack() { pending.Release(); }
  } giveBack{pending_};

  const std::u16string reference = connection.GetCommunicationReference();
  bool done = false;
  std::u16string answer;
  if (outcome_ && isRead_) {
    done = outcome_->done;
    if (done) {
      auto response = AddressAnswer<ReadResponse>(reference, slot_, index_);
      response.byteArray = com::BytesToHex(CConversions::to_byte_array(outcome_->data));
      answer = CDPV1XMLBuilder::Build(response);
    }
  } else if (outcome_) {
    done = outcome_->done;
    if (done) answer = CDPV1XMLBuilder::Build(AddressAnswer<WriteResponse>(reference, slot_, index_));
  } else if (driver_ && isRead_) {
    std::u16string data;
    done = driver_->Read(reference, index_, slot_, data);
    if (done) {
      auto response = AddressAnswer<ReadResponse>(reference, slot_, index_);
      response.byteArray = com::BytesToHex(CConversions::to_byte_array(data));
      answer = CDPV1XMLBuilder::Build(response);
    }
  } else if (driver_) {
    done = driver_->Write(reference, index_, slot_, writeData_);
    if (done) answer = CDPV1XMLBuilder::Build(AddressAnswer<WriteResponse>(reference, slot_, index_));
  }
  // Released before the answer goes out, so a requester that sends its next transaction on
  // receiving it finds the place free. giveBack then releases again, which Release has to bear.
  pending_.Release();
  // Only an outcome from the link thread can carry the device's error; a failed direct Read or
  // Write raises the unknown error below. A refusal leaves done false but fills the answer, so it
  // is sent like any other answer.
  if (!done && outcome_) answer = RefusalAnswer(reference, outcome_->data);
  if (!done && answer.empty()) ThrowCommunicationError(CommunicationErrorAnswer(kUnknownError), KRN_HERE);
  FinishJob(std::move(answer));
}

}  // namespace quillon
