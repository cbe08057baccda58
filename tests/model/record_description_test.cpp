// The record descriptions that drive the project file: the sizes they give
// match the stored layout, and the hold rules keep values as documented.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model/project_records.h"
#include "model/record_layout.h"

namespace {

// Stored sizes, counted from the documented layout independently of the code.
constexpr size_t HEADER_WITHOUT_LAYER_COUNT = 312;
constexpr size_t LAYER_BLOCK_WITH_COUNTS = 2544;  // without keyframes and results
// Eight bytes shorter than the current block. Versions 40 and 0 both give this size, so the extra
// fields start with version 41.
constexpr size_t OLDER_LAYER_BLOCK = 2536;
constexpr size_t KEYFRAME = 60;
constexpr size_t TRACKING_RESULT = 32;

TEST(RecordDescription, GivesTheStoredSizeOfEveryRecord) {
    EXPECT_EQ(storedRecordSize(PROJECT_HEADER_RECORD, 41), HEADER_WITHOUT_LAYER_COUNT);
    // Together with the 312 bytes above, this count makes the 316-byte header of a project file
    // without layers.
    EXPECT_EQ(storedRecordSize(PROJECT_LAYERS_RECORD, 41), 4u);
    EXPECT_EQ(storedRecordSize(LAYER_RECORD, 41), LAYER_BLOCK_WITH_COUNTS);
    EXPECT_EQ(storedRecordSize(LAYER_RECORD, 42), LAYER_BLOCK_WITH_COUNTS);
    EXPECT_EQ(storedRecordSize(LAYER_RECORD, 40), OLDER_LAYER_BLOCK);
    EXPECT_EQ(storedRecordSize(LAYER_RECORD, 0), OLDER_LAYER_BLOCK);
    EXPECT_EQ(storedRecordSize(KEYFRAME_RECORD, 41), KEYFRAME);
    EXPECT_EQ(storedRecordSize(TRACKING_RESULT_RECORD, 41), TRACKING_RESULT);
}

TEST(RecordDescription, NamesEveryFieldOnceAndPlacesItInsideItsRecord) {
    for (const RecordDescription* d :
         {&PROJECT_HEADER_RECORD, &PROJECT_LAYERS_RECORD, &LAYER_RECORD, &KEYFRAME_RECORD, &TRACKING_RESULT_RECORD}) {
        std::set<std::string> names;
        for (size_t i = 0; i < d->fieldCount; ++i) {
            const FieldDescription& f = d->fields[i];
            SCOPED_TRACE(std::string(d->name) + "." + f.name);
            // insert reports false when the name is already in the set, which is how a repeated
            // field is found.
            EXPECT_TRUE(names.insert(f.name).second) << "named twice";
            EXPECT_GE(f.count, 1);
            // Both sides must agree: a nested record or a list needs an element description, and a
            // plain field must not have one.
            EXPECT_TRUE((f.type == FieldType::RECORD || f.type == FieldType::LIST) == (f.element != nullptr));
            // A list takes only its head in memory, however many records follow in the file, so
            // its stored size cannot be used for the bounds check.
            size_t inMemory = f.type == FieldType::RECORD ? f.element->size
                              : f.type == FieldType::LIST ? sizeof(ListHead)
                                                          : storedFieldSize(f);
            EXPECT_LE(f.offset + inMemory, d->size);
            if (f.hold.rule != HoldRule::NONE) {
                EXPECT_LE(f.hold.min, f.hold.max);
            }
        }
    }
}

struct HoldCase {
    FieldHold hold;
    int64_t value, expect;
};

// Out-of-range values are treated in two ways. Clamping moves to the nearest limit, and the even
// variant also lowers odd values, so 99 becomes 98 and -7 becomes 2. otherIs falls back to its
// third argument, so 8 outside 1 to 7 becomes 1, not 7.
TEST(RecordDescription, HoldRulesKeepValuesInTheirRanges) {
    const HoldCase cases[] = {
        {NO_HOLD, -99999, -99999},       {clampTo(0, 20), 2000, 20},   {clampTo(0, 20), -1, 0},
        {clampTo(0, 20), 20, 20},        {clampTo(1, 50), 0, 1},       {clampEvenTo(2, 100), 99, 98},
        {clampEvenTo(2, 100), 101, 100}, {clampEvenTo(2, 100), -7, 2}, {otherIs(1, 7, 1), 8, 1},
        {otherIs(1, 7, 1), 0, 1},        {otherIs(1, 7, 1), 7, 7},     {otherIs(1, 2, 1), 2, 2},
    };
    for (const HoldCase& c : cases) {
        EXPECT_EQ(heldValue(c.hold, c.value), c.expect) << c.value;
        // The two functions have to agree: a value is in its hold exactly when holding it changes
        // nothing.
        EXPECT_EQ(valueInHold(c.hold, c.value), c.value == c.expect) << c.value;
    }
}

}  // namespace
