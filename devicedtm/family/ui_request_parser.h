// Parses a user-interface request: the decimal code text and the request document whose attributes
// Attribute1 .. AttributeN carry the page's values (the first attribute of each name counts,
// wherever it stands).
#pragma once

#include <cstddef>
#include <string>

#include "devicedtm/family/command_request.h"

// The request also keeps the name the root ViewData gives it (requestId, dtmbase/request_id.h), and
// notes the last AttributeN that gives a value, wherever N stands (see UIRequest).
// Raises ComError{E_POINTER} when the document is not XML or lacks one of the N attributes; nothing
// of such a request may reach a command or the data set. The code is read from the UTF-16 text
// directly: blanks, an optional sign, digits; no digits gives 0; saturating at the 32-bit limits.
UIRequest ParseUIRequest(const std::u16string& code, const std::u16string& request, std::size_t valueCount);
