// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

// The bytes of a journal (journal.h): the magic line, the length of the run's description
// and the description, then one record per finished unit: its index, the length of its
// result, the result's bytes and a checksum of the three. Numbers are in this machine's
// byte order.

inline constexpr char JournalMagic[] = "exchange-bias-run journal 1\n";

struct TJournalContents {
    std::string Description;
    std::map<long long, std::string> Units;  // unit index to result bytes
};

std::string JournalHeader(const std::string& description);
std::string JournalRecord(long long unit, const std::string& result);

// Whether the bytes hold a journal at all: empty bytes, or bytes cut short before the end
// of the header (a disk that filled up as the journal was started), hold none; bytes
// of anything else do, to be refused when read.
bool HoldsJournal(const std::string& bytes);

// The contents, and the length up to the last whole record: a record cut short by a kill,
// or damaged, ends the journal there. Throws std::runtime_error naming `name` when the
// bytes are no journal of this program or its header is cut short.
std::pair<TJournalContents, std::size_t> ParseJournal(const std::string& bytes,
                                                      const std::string& name);
