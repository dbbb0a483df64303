#pragma once

#include <string>

#include "eventfile/EventFormat.h"
#include "eventfile/EventPacket.h"

// Names of the record kinds and the scan's faults, for tools that tell what is in a file.

// "freehand stroke", ...; RecordKey gives the JSON key "freehand_stroke".
const char* RecordName(TRecordKind Kind);
std::string RecordKey(TRecordKind Kind);

// Stable names for scripts: "unknown_code", ...; empty for a valid file.
const char* FaultKey(TScanFault Fault);
// "unknown code 5 at offset 123" and the like; empty for a valid file.
std::string FaultText(const TScanReport& Report);
