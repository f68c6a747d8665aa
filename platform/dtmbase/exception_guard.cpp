/*
 * Turns the exception in flight into an error log line and a failure HRESULT. GuardEntry catches
 * what its body throws, gets the tag through SafeTag and calls LogCurrentException, which rethrows
 * to learn the type. No state is kept here between calls.
 */
#include "dtmbase/exception_guard.h"

#include <exception>

#include "com/text.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/logger.h"

namespace {

SourceLocation AdapterPlace(const IBaseExceptionAdapter& adapter) {
  SourceLocation where;
  where.file = adapter.GetLocationText();
  return where;
}

}  // namespace

// Swallows what GetTag raises: this runs while another exception is being handled, and a second
// one would escape in place of the one to be logged.
std::u16string SafeTag(IDTMStatus* status) {
  if (!status) return {};
  try {
    return status->GetTag();
  } catch (...) {
    return {};
  }
}

// The bare throw needs an exception being handled; without one it ends the process through
// std::terminate.
HRESULT LogCurrentException(const std::u16string& tag, const SourceLocation& handler) {
  CLogger& log = CLogger::Instance();
  try {
    throw;
  } catch (const CBaseException& e) {
    log.Log(LOG_LEVEL_ERROR, tag, e.GetLocation(), e.GetMessage(), e.GetDescription());
    return E_FAIL;
  } catch (const ComError& e) {
    log.Log(LOG_LEVEL_ERROR, tag, handler, u"COM exception",
            e.description + u"; " + e.errorMessage + u"; " + e.source);
    // A ComError carrying a success code such as S_FALSE (1) answers E_FAIL, so the caller still
    // sees a failure.
    return FAILED(e.hr) ? e.hr : E_FAIL;
  } catch (const std::u16string& text) {
    log.Log(LOG_LEVEL_ERROR, tag, handler, text);
    return E_FAIL;
  } catch (const char16_t* text) {
    log.Log(LOG_LEVEL_ERROR, tag, handler, text ? std::u16string(text) : std::u16string());
    return E_FAIL;
  } catch (const std::bad_alloc& e) {
    // This handler must stay ahead of the one for std::exception, its base class, which would
    // answer E_FAIL instead.
    log.Log(LOG_LEVEL_ERROR, tag, handler, u"C++ Exception", com::FromUtf8(e.what()));
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    log.Log(LOG_LEVEL_ERROR, tag, handler, u"C++ Exception", com::FromUtf8(e.what()));
    return E_FAIL;
  } catch (const IBaseExceptionAdapter& e) {
    log.Log(LOG_LEVEL_ERROR, tag, AdapterPlace(e),
            u"IBaseExceptionAdapter Exception, ErrorCode=" + com::FormatDecimal(e.GetErrorCode()),
            e.GetDescription());
    return E_FAIL;
  } catch (const IBaseExceptionAdapter* e) {
    if (e) {
      log.Log(LOG_LEVEL_ERROR, tag, AdapterPlace(*e),
              u"IBaseExceptionAdapter Exception, ErrorCode=" + com::FormatDecimal(e->GetErrorCode()),
              e->GetDescription());
    } else {
      log.Log(LOG_LEVEL_ERROR, tag, handler, u"IBaseExceptionAdapter Exception, ErrorCode=0");
    }
    return E_FAIL;
  } catch (...) {
    log.Log(LOG_LEVEL_ERROR, tag, handler, u"Unhandled Exception");
    return E_FAIL;
  }
}
