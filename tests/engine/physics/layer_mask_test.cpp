/*
 * Checks how layer names, layer numbers and bit masks are turned into each other. The name table
 * is shared by all callers, so a test that adds a name has to take it away again.
 */
#include <gtest/gtest.h>

#include "engine/physics/LayerMask.h"

using engine::LayerMask;

TEST(LayerMask, NamesMapToLayersAndBack) {
    struct Case {
        const char* name;
        int layer;
    };
    // Names must match exactly, including case, and a name without a layer gives -1.
    for (const Case& c : {Case{"Default", 0}, Case{"Player", 8}, Case{"Debris", 17}, Case{"NoSuchLayer", -1},
                          Case{"", -1}, Case{"player", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer);
        // A result of -1 is not a layer, so only the found ones are turned back into names.
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(LayerMask::LayerToName(5), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST(LayerMask, GetMaskOrsTheNamedLayersAndSkipsUnknownOnes) {
    EXPECT_EQ(LayerMask::GetMask("Default"), 1);
    EXPECT_EQ(LayerMask::GetMask("Player"), 1 << 8);
    EXPECT_EQ(LayerMask::GetMask("Player", "Debris", "Nope"), (1 << 8) | (1 << 17));
    EXPECT_EQ(LayerMask::GetMask({}), 0);
}

TEST(LayerMask, ContentCanNameFreeLayers) {
    LayerMask::SetLayerName(31, "Grass");
    EXPECT_EQ(LayerMask::NameToLayer("Grass"), 31);
    // The shift is done unsigned because bit 31 is the sign bit of the int mask.
    EXPECT_EQ(LayerMask::GetMask("Grass"), static_cast<int>(1u << 31));
    // An empty name frees the layer, which also restores the table for other tests.
    LayerMask::SetLayerName(31, "");
    EXPECT_EQ(LayerMask::NameToLayer("Grass"), -1);
    LayerMask::SetLayerName(40, "Out");  // ignored
    EXPECT_EQ(LayerMask::NameToLayer("Out"), -1);
}
