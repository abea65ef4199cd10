// Whole-file reading and safe writing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumo::felles {

// Reads the whole file; on failure throws a Feil with the system's message
// (callers add their own context, such as "leser <path>").
std::string les_fil(const std::filesystem::path& sti);

// Writes `innhold` to a temporary file beside `sti` and renames it into place,
// so a failed or interrupted write never leaves a half-written `sti` behind.
void skriv_fil_atomisk(const std::filesystem::path& sti, std::string_view innhold);

// The system's message for the current errno, in the platform's wording.
std::string systemmelding(int feilkode);

}  // namespace lumo::felles
