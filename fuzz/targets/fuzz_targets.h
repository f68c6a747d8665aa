// The fuzz bodies: each feeds one parser of outside input with arbitrary bytes and aborts only on a
// broken promise (a crash is found by the sanitizers): an input that is refused must leave the
// stored values as they were, one that is taken must survive its own round trip.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace krn::fuzz {

using Input = std::span<const std::uint8_t>;

// The user-interface request document with its code, parsed and sent to KRN40DTM's entry points.
void UiRequest(Input input);
// The FDT parameter document imported into KRN40DTM (SetParameters).
void ParameterImport(Input input);
// The stored data-set stream loaded into a new KRN40DTM instance.
void StoredStream(Input input);
// The FDT DP-V1 communication and scan-identification answers a channel sends.
void Dpv1Response(Input input);
// The Quillon driver's live list and read answers, as QuillonDTM's jobs take them.
void DriverAnswers(Input input);
// The frame's project file.
void ProjectFile(Input input);

struct Target {
  const char* name;  // the corpus folder
  void (*run)(Input);
};
inline constexpr Target kTargets[] = {
    {"ui_request", UiRequest},       {"parameter_import", ParameterImport}, {"stored_stream", StoredStream},
    {"dpv1_response", Dpv1Response}, {"driver_answers", DriverAnswers},     {"project_file", ProjectFile}};

// The input as text: a first byte with its low bit clear takes the rest as UTF-8 (repaired), so that
// mutations of document seeds stay documents; with it set, the rest is UTF-16LE code units as they
// are, unpaired surrogates and all.
std::u16string Text(Input input);
// Splits the text at the first line feed (none: all goes to `first`).
void SplitAtLineFeed(const std::u16string& text, std::u16string& first, std::u16string& rest);

// Ends the process with a message when a promise is broken; the fuzzer keeps the input.
[[noreturn]] void Broken(const char* what);

}  // namespace krn::fuzz
