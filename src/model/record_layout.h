// Stored records described once: each record of a file is a table of its
// fields in stored order (name, type, place in the in-memory record, count,
// first format version that has it, the range a read value is held to).
// Reading, writing and the tools' readable form all walk the same table.
//
// Values are read and written field by field through ByteReader/ByteWriter;
// a field read short leaves the record's value as it was.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstddef>
#include <cstdint>

#include "host/lst.h"
#include "model/byte_io.h"

enum class FieldType : uint8_t {
    U32,
    I32,
    I16,
    F64,
    TEXT16,         // a whole buffer of `count` 16-bit characters; the last is forced to NUL
    TEXTURE_PREFS,  // 112 raw bytes; the path always ends inside the record
    TITLE_STYLE,    // 1360 raw bytes; so does the path of its texture
    RECORD,         // an embedded record of type `element`
    LIST            // a u32 count, then that many records of type `element`
};

// How a value read from a file is held to the range [min, max].
enum class HoldRule : uint8_t {
    NONE,
    CLAMP,       // to the nearer end; for a double, NaN becomes 0 held to the range
    CLAMP_EVEN,  // to the nearer end, then lowered by one when odd
    OTHER_IS     // a value outside the range becomes `other`
};

struct FieldHold {
    HoldRule rule;
    int64_t min, max, other;
};

// Field flags for the readable form.
enum : uint8_t {
    FIELD_HEX = 1,         // shown as a hex text (colours, ids)
    FIELD_SHOWN_ONLY = 2,  // shown, but a description's value is not taken
    FIELD_COLOUR = 4       // a colour pixel word (shown in hex, with its RGB form beside it)
};

struct RecordDescription;

constexpr FieldHold NO_HOLD{HoldRule::NONE, 0, 0, 0};
constexpr FieldHold clampTo(int64_t min, int64_t max) { return {HoldRule::CLAMP, min, max, 0}; }
constexpr FieldHold clampEvenTo(int64_t min, int64_t max) { return {HoldRule::CLAMP_EVEN, min, max, 0}; }
constexpr FieldHold otherIs(int64_t min, int64_t max, int64_t other) { return {HoldRule::OTHER_IS, min, max, other}; }

struct FieldDescription {
    const char* name;
    FieldType type;
    size_t offset;              // within the in-memory record
    uint16_t count = 1;         // elements of a number array, characters of a TEXT16
    uint16_t firstVersion = 0;  // the first format version that stores the field
    uint8_t flags = 0;
    FieldHold hold = NO_HOLD;
    const RecordDescription* element = nullptr;  // RECORD and LIST

    // Table-building steps, so that a field is one line:
    //   FIELD(Layer, shadowSoftness, U32).held(clampTo(0, 20)),
    constexpr FieldDescription held(FieldHold h) const {
        FieldDescription f = *this;
        f.hold = h;
        return f;
    }
    constexpr FieldDescription since(uint16_t version) const {
        FieldDescription f = *this;
        f.firstVersion = version;
        return f;
    }
    constexpr FieldDescription hex() const {
        FieldDescription f = *this;
        f.flags |= FIELD_HEX;
        return f;
    }
    constexpr FieldDescription colour() const {
        FieldDescription f = *this;
        f.flags |= FIELD_HEX | FIELD_COLOUR;
        return f;
    }
    constexpr FieldDescription shownOnly() const {
        FieldDescription f = *this;
        f.flags |= FIELD_SHOWN_ONLY;
        return f;
    }
    constexpr FieldDescription of(const RecordDescription& r) const {
        FieldDescription f = *this;
        f.element = &r;
        return f;
    }
};

#define FIELD(Record, member, type) \
    FieldDescription { #member, FieldType::type, offsetof(Record, member), 1 }
#define ARRAY(Record, member, type, count) \
    FieldDescription { #member, FieldType::type, offsetof(Record, member), count }
// A field of an embedded record, stored flat under its own name:
//   NESTED_FIELD(Layer, "borderOn", style.border.on, U32),
#define NESTED_FIELD(Record, name, path, type) \
    FieldDescription { name, FieldType::type, offsetof(Record, path), 1 }

struct ReadContext {
    uint32_t version;       // format version of the file being read
    uint32_t storedLength;  // effect length the file was saved for
    // When set, takes the reason of the damage check that refused a record.
    const char** refusal = nullptr;
};

struct RecordDescription {
    const char* name;
    size_t size;  // bytes of the in-memory record (allocated for list elements)
    const FieldDescription* fields;
    size_t fieldCount;
    // Before a list element is read: empty its lists, give the fields that
    // older formats lack their defaults. May be null.
    void (*prepare)(void* record);
    // After the fields are read, before the holds: the read-time fix-ups. May be null.
    void (*fixUp)(void* record);
    // After fix-ups and holds: why the record cannot be used, or null. May be null.
    const char* (*damage)(const void* record, const ReadContext& context);
    // Frees a list element and whatever it owns. Null: freeRecord.
    void (*release)(void* record);
};

template <size_t N>
constexpr size_t fieldCountOf(const FieldDescription (&)[N]) {
    return N;
}

// Bytes a field takes in a file (without list elements).
size_t storedFieldSize(const FieldDescription& field);
// Bytes a record takes in a file of `version`, counting no list elements.
size_t storedRecordSize(const RecordDescription& record, uint32_t version);
// True when the field is stored in files of `version`.
inline bool fieldStoredIn(const FieldDescription& field, uint32_t version) { return version >= field.firstVersion; }

// The value `value` held by `hold` (unchanged without a rule).
int64_t heldValue(const FieldHold& hold, int64_t value);
// True when `value` is what the hold keeps as it is.
bool valueInHold(const FieldHold& hold, int64_t value);
// The same for a double (F64 fields take CLAMP only): finite values in
// the range stay, infinities go to the nearer end.
double heldDouble(const FieldHold& hold, double value);
bool doubleInHold(const FieldHold& hold, double value);

enum class RecordReadResult { READ, SHORT, NO_MEMORY, DAMAGED };

// Why a read that ended in `result` refuses the file (`reason` the damage
// check's, when it gave one), or null when it does not: a file read whole,
// or a read that ran out of memory, which says nothing about the file.
const char* readRefusal(RecordReadResult result, const char* reason);

// Reads the fields of `record` stored in context.version, holding each
// number as it is read, then applies the record's fix-ups and its damage
// check (also to embedded records and list elements). List
// elements are allocated one by one and appended once read whole; a damaged
// element (its description's damage check) is freed and ends the reading.
// On anything but READ the record's lists may hold the elements read so far.
RecordReadResult readRecord(ByteReader& in, const RecordDescription& description, void* record,
                            const ReadContext& context);
// Writes every field of `record` in the current format.
void writeRecord(ByteWriter& out, const RecordDescription& description, const void* record);

// The list a LIST field places in `record`.
inline ListHead* fieldList(const FieldDescription& field, void* record) {
    return reinterpret_cast<ListHead*>(static_cast<uint8_t*>(record) + field.offset);
}
// Frees every element of a LIST field's list, leaving it empty.
void emptyFieldList(const FieldDescription& field, void* record);
// A new element for a LIST field: zeroed and prepared; null when out of memory.
void* newListElement(const RecordDescription& element);
void releaseListElement(const RecordDescription& element, void* record);

// Access to a number field's element `index` as a 64-bit value.
int64_t fieldNumber(const FieldDescription& field, const void* record, int index);
void setFieldNumber(const FieldDescription& field, void* record, int index, int64_t value);
inline void* fieldPlace(const FieldDescription& field, void* record) {
    return static_cast<uint8_t*>(record) + field.offset;
}
inline const void* fieldPlace(const FieldDescription& field, const void* record) {
    return static_cast<const uint8_t*>(record) + field.offset;
}
