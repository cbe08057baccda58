/*
 * Moves records between a file's little-endian bytes and their in-memory form by walking a table
 * of field descriptions. Reading goes from readRecord to storeField for plain fields, to readList
 * for lists and back into readRecord for embedded records; writeRecord and writeField recurse the
 * same way. Numbers pass through fieldNumber and setFieldNumber as 64-bit values, so one set of
 * hold rules serves the three integer types. Holds are applied on reading, not on writing. The
 * first failure ends a read and is handed up through the nested calls.
 */
#include "model/record_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/tx.h"
#include "host/vt.h"
#include "model/memory.h"

namespace {

// RECORD and LIST give 0 because their size depends on the element's table; storedFieldSize
// answers for both before it comes here.
size_t elementSize(FieldType type) {
    switch (type) {
    case FieldType::U32:
    case FieldType::I32: return 4;
    case FieldType::I16:
    case FieldType::TEXT16: return 2;
    case FieldType::F64: return 8;
    case FieldType::TEXTURE_PREFS: return TEXTURE_PREFS_SIZE;
    case FieldType::TITLE_STYLE: return TITLE_STYLE_SIZE;
    case FieldType::RECORD:
    case FieldType::LIST: return 0;
    }
    return 0;
}

bool isNumber(FieldType type) { return type == FieldType::U32 || type == FieldType::I32 || type == FieldType::I16; }

uint8_t* bytesOf(void* record, size_t offset) { return static_cast<uint8_t*>(record) + offset; }
const uint8_t* bytesOf(const void* record, size_t offset) { return static_cast<const uint8_t*>(record) + offset; }

// The largest raw field: a title style.
constexpr size_t LARGEST_RAW_FIELD = TITLE_STYLE_SIZE;

// Each byte is widened before its shift, as shifting a promoted int by 24 could overflow into the
// sign. Bytes 01 02 00 00 give 513.
uint32_t littleU32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Decodes `field` from its stored bytes into the record.
void storeField(const FieldDescription& field, const uint8_t* raw, void* record) {
    uint8_t* place = bytesOf(record, field.offset);
    switch (field.type) {
    case FieldType::U32:
    case FieldType::I32:
        for (int i = 0; i < field.count; ++i) {
            // Signed and unsigned share this path: the bits are copied as they are, and
            // fieldNumber gives them their sign later.
            uint32_t value = littleU32(raw + 4 * i);
            std::memcpy(place + 4 * i, &value, 4);
        }
        break;
    case FieldType::I16:
    case FieldType::TEXT16:
        for (int i = 0; i < field.count; ++i) {
            uint16_t value = uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
            std::memcpy(place + 2 * i, &value, 2);
        }
        // Overwrites the last character even when the file filled the whole buffer, so text of
        // `count` characters loses its last one. `count` must be at least 1.
        if (field.type == FieldType::TEXT16) std::memset(place + 2 * (field.count - 1), 0, 2);
        break;
    case FieldType::F64:
        for (int i = 0; i < field.count; ++i) {
            uint64_t bits = uint64_t(littleU32(raw + 8 * i)) | uint64_t(littleU32(raw + 8 * i + 4)) << 32;
            std::memcpy(place + 8 * i, &bits, 8);
        }
        break;
    case FieldType::TEXTURE_PREFS:
        std::memcpy(place, raw, TEXTURE_PREFS_SIZE);
        place[TEXTURE_PREFS_SIZE - 1] = 0;
        break;
    case FieldType::TITLE_STYLE:
        std::memcpy(place, raw, TITLE_STYLE_SIZE);
        // The texture record sits inside the style, so its last byte is found from
        // TITLE_STYLE_TEXTURE, not from the end of the style.
        place[TITLE_STYLE_TEXTURE + TEXTURE_PREFS_SIZE - 1] = 0;
        break;
    case FieldType::RECORD:
    case FieldType::LIST: break;
    }
    // A number is held to its range as soon as it is read.
    if (field.hold.rule != HoldRule::NONE && isNumber(field.type))
        for (int e = 0; e < field.count; ++e)
            setFieldNumber(field, record, e, heldValue(field.hold, fieldNumber(field, record, e)));
    // Doubles need their own pass: fieldNumber answers 0 for F64, so the integer path would lose
    // the value.
    if (field.hold.rule != HoldRule::NONE && field.type == FieldType::F64)
        for (int e = 0; e < field.count; ++e) {
            double value;
            std::memcpy(&value, place + 8 * e, 8);
            value = heldDouble(field.hold, value);
            std::memcpy(place + 8 * e, &value, 8);
        }
}

// Appends to the list as it stands, without emptying it first. A count of 1000 over data for three
// elements leaves three in the list and returns SHORT; the caller then has them to free.
RecordReadResult readList(ByteReader& in, const FieldDescription& field, void* record, const ReadContext& context) {
    const uint32_t count = in.u32();
    ListHead* list = fieldList(field, record);
    // Nothing is sized from the count: each element is allocated as it comes.
    for (uint32_t i = 0; i < count; ++i) {
        if (in.failed()) return RecordReadResult::SHORT;
        void* element = newListElement(*field.element);
        if (!element) return RecordReadResult::NO_MEMORY;
        RecordReadResult result = readRecord(in, *field.element, element, context);
        if (result != RecordReadResult::READ) {
            // The element is not in the list yet, so emptying the list later would not reach it;
            // it is freed here with whatever it already owns.
            releaseListElement(*field.element, element);
            return result;
        }
        lstAddTail(list, element);
    }
    return in.failed() ? RecordReadResult::SHORT : RecordReadResult::READ;
}

void writeField(ByteWriter& out, const FieldDescription& field, const void* record) {
    const uint8_t* place = bytesOf(record, field.offset);
    switch (field.type) {
    case FieldType::U32:
    case FieldType::I32:
    case FieldType::I16:
        for (int i = 0; i < field.count; ++i) {
            // An I32 of -1 widens to 64 bits and narrows to FFFFFFFF, the same four bytes
            // readRecord takes back as -1.
            int64_t value = fieldNumber(field, record, i);
            if (field.type == FieldType::I16) out.i16(int16_t(value));
            else out.u32(uint32_t(value));
        }
        break;
    case FieldType::F64:
        for (int i = 0; i < field.count; ++i) {
            double value;
            std::memcpy(&value, place + 8 * i, 8);
            out.f64(value);
        }
        break;
    case FieldType::TEXT16: out.text16(reinterpret_cast<const char16_t*>(place), field.count); break;
    case FieldType::TEXTURE_PREFS: out.bytes(place, TEXTURE_PREFS_SIZE); break;
    case FieldType::TITLE_STYLE: out.bytes(place, TITLE_STYLE_SIZE); break;
    case FieldType::RECORD: writeRecord(out, *field.element, place); break;
    case FieldType::LIST: {
        const ListHead* list = reinterpret_cast<const ListHead*>(place);
        // The count goes first and must equal the number of elements written after it, since
        // readList relies on it to know where the list ends.
        out.u32(uint32_t(lstCount(list)));
        for (const void* e = lstGetFirst(list); e; e = lstGetNext(e)) writeRecord(out, *field.element, e);
        break;
    }
    }
}

}  // namespace

size_t storedFieldSize(const FieldDescription& field) {
    // UINT32_MAX is no lower than any firstVersion, so the embedded record is counted with all its
    // fields.
    if (field.type == FieldType::RECORD) return storedRecordSize(*field.element, UINT32_MAX);
    if (field.type == FieldType::LIST) return 4;
    return elementSize(field.type) * field.count;
}

size_t storedRecordSize(const RecordDescription& record, uint32_t version) {
    size_t size = 0;
    for (size_t i = 0; i < record.fieldCount; ++i)
        if (fieldStoredIn(record.fields[i], version)) size += storedFieldSize(record.fields[i]);
    return size;
}

// `index` is not checked against the field's count. The same four bytes FFFFFFFF give 4294967295
// for U32 and -1 for I32.
int64_t fieldNumber(const FieldDescription& field, const void* record, int index) {
    const uint8_t* place = bytesOf(record, field.offset);
    switch (field.type) {
    case FieldType::U32: {
        uint32_t v;
        std::memcpy(&v, place + 4 * index, 4);
        return v;
    }
    case FieldType::I32: {
        int32_t v;
        std::memcpy(&v, place + 4 * index, 4);
        return v;
    }
    case FieldType::I16: {
        int16_t v;
        std::memcpy(&v, place + 2 * index, 2);
        return v;
    }
    default: return 0;
    }
}

// Narrows without a range check: 4294967296 put in a U32 becomes 0. storeField passes values
// already held.
void setFieldNumber(const FieldDescription& field, void* record, int index, int64_t value) {
    uint8_t* place = bytesOf(record, field.offset);
    switch (field.type) {
    case FieldType::U32: {
        uint32_t v = uint32_t(value);
        std::memcpy(place + 4 * index, &v, 4);
        break;
    }
    case FieldType::I32: {
        int32_t v = int32_t(value);
        std::memcpy(place + 4 * index, &v, 4);
        break;
    }
    case FieldType::I16: {
        int16_t v = int16_t(value);
        std::memcpy(place + 2 * index, &v, 2);
        break;
    }
    default: break;
    }
}

int64_t heldValue(const FieldHold& hold, int64_t value) {
    switch (hold.rule) {
    case HoldRule::NONE: return value;
    case HoldRule::CLAMP: return std::clamp(value, hold.min, hold.max);
    // The range is applied before the parity: in 0 to 101, 200 becomes 101 and then 100. `min`
    // should be even, or a value held to it would drop below the range.
    case HoldRule::CLAMP_EVEN: {
        int64_t held = std::clamp(value, hold.min, hold.max);
        return held & 1 ? held - 1 : held;
    }
    case HoldRule::OTHER_IS: return value < hold.min || value > hold.max ? hold.other : value;
    }
    return value;
}

// Compares with the held result instead of the range, so an odd value fails CLAMP_EVEN even inside
// the range, while OTHER_IS accepts `other` even outside it.
bool valueInHold(const FieldHold& hold, int64_t value) { return heldValue(hold, value) == value; }

double heldDouble(const FieldHold& hold, double value) {
    if (hold.rule == HoldRule::NONE) return value;
    const double low = double(hold.min), high = double(hold.max);
    // Must come before the clamp, whose comparisons are all false for NaN and would let it
    // through. In a range of 10 to 100, NaN becomes 0 and then 10.
    if (std::isnan(value)) value = 0.0;
    return std::clamp(value, low, high);
}

// NaN is refused even when the field has no rule.
bool doubleInHold(const FieldHold& hold, double value) {
    return !std::isnan(value) && heldDouble(hold, value) == value;
}

RecordReadResult readRecord(ByteReader& in, const RecordDescription& description, void* record,
                            const ReadContext& context) {
    // Shared by the plain fields in turn, so no table entry, arrays and texts included, may take
    // more stored bytes than a title style.
    uint8_t raw[LARGEST_RAW_FIELD];
    RecordReadResult result = RecordReadResult::READ;
    for (size_t i = 0; i < description.fieldCount && result == RecordReadResult::READ; ++i) {
        const FieldDescription& field = description.fields[i];
        // A skipped field consumes no bytes and keeps what the record already held, such as a
        // default set by `prepare`.
        if (!fieldStoredIn(field, context.version)) continue;
        if (field.type == FieldType::RECORD) {
            result = readRecord(in, *field.element, fieldPlace(field, record), context);
        } else if (field.type == FieldType::LIST) {
            result = readList(in, field, record, context);
        } else {
            in.bytes(raw, storedFieldSize(field));
            if (in.failed()) result = RecordReadResult::SHORT;
            else storeField(field, raw, record);
        }
    }
    // Runs once the fields are stored and held, so it sees values in range, and what it writes is
    // not held again. Embedded records have had their own fix-ups by then.
    if (result == RecordReadResult::READ && description.fixUp) description.fixUp(record);
    if (result == RecordReadResult::READ && description.damage) {
        // A refusal inside an embedded record or list element has already ended the loop, so the
        // outer check is skipped and the inner reason stays. The pointer is passed on uncopied and
        // must outlive the read.
        if (const char* reason = description.damage(record, context)) {
            result = RecordReadResult::DAMAGED;
            if (context.refusal) *context.refusal = reason;
        }
    }
    return result;
}

const char* readRefusal(RecordReadResult result, const char* reason) {
    switch (result) {
    case RecordReadResult::READ:
    case RecordReadResult::NO_MEMORY: return nullptr;
    case RecordReadResult::SHORT: return "the file ends inside a record";
    case RecordReadResult::DAMAGED: break;
    }
    return reason ? reason : "a record is damaged";
}

// No field is left out by version, so the result must be read back with a version no lower than
// any firstVersion in the table; otherwise fields would be skipped while their bytes remain.
void writeRecord(ByteWriter& out, const RecordDescription& description, const void* record) {
    for (size_t i = 0; i < description.fieldCount; ++i) writeField(out, description.fields[i], record);
}

void* newListElement(const RecordDescription& element) {
    void* record = allocRecord(element.size);
    if (record && element.prepare) element.prepare(record);
    return record;
}

// `release` replaces freeRecord instead of running before it, so it has to free the record itself
// as well as what it owns.
void releaseListElement(const RecordDescription& element, void* record) {
    if (!record) return;
    if (element.release) element.release(record);
    else freeRecord(record);
}

// Takes the first element anew each time and unlinks it before freeing, so neither the walk nor
// the list touches freed memory. Lists inside an element are left to its `release`.
void emptyFieldList(const FieldDescription& field, void* record) {
    ListHead* list = fieldList(field, record);
    while (void* e = lstGetFirst(list)) {
        lstRemove(list, e);
        releaseListElement(*field.element, e);
    }
}
