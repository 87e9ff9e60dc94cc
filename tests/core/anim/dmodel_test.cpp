// Key-framed models: the shared model table, packages, instances and its limits.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/dmodel.h"
#include "core/game/inivar.h"
#include "engine/C3DModel.h"
#include "engine/package.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;
using modelwriter::SModelDesc;

// A crate that moves 4 units along x from key frame 0 to key frame 1.
SModelDesc crate(const std::string& texture) {
    SModelDesc model;
    // The box reaches 1 unit from its centre and has two key frames. In x it covers -1 to 1 in the
    // first and 3 to 5 in the second, which is why the bounds expected below run from -1 to 5.
    model.parts.push_back({"crate", 1, modelwriter::boxMesh(1.0f, texture, 2, 4.0f)});
    return model;
}

// Hands a binary model straight to the package handler, without a package around it, and returns
// the handler's result. The stream reads from the local string, which therefore has to live until
// the call returns.
int32_t loadChunk(const std::string& name, const SModelDesc& model) {
    const std::string bytes = modelwriter::smbBinary(model);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, name.c_str(), &in);
}

std::string report() {
    // The buffer starts as zeros and the stream is given one byte less, so the text stays
    // terminated even if it fills the stream.
    char buffer[4096] = {};
    COutStreamMemory out(buffer, sizeof(buffer) - 1);
    reportKeyFramedModels(&out);
    return buffer;
}

// Sets up what loading a model needs: a renderer that records its calls, a texture cache holding
// "wood" and a model file that uses it. The recorded calls are cleared last, so a test counts just
// its own. TearDown goes the other way and releases the models before the cache that holds their
// textures.
class KeyFramedModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(16);
        addColourTexture("wood", 0xFF806040);
        folder.write("models/crate.txt", modelwriter::modelText(crate("wood"), 5, 3));
        vyxnull::clearCalls();
    }
    void TearDown() override {
        releaseKeyFramedModels();
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }

    static int32_t textureSelections() {
        int32_t count = 0;
        for (const std::string& call : vyxnull::calls()) {
            // rfind with position 0 can match only at the start of the call, so it works as a
            // prefix test and skips calls that merely contain the word.
            count += call.rfind("selectTexture", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(KeyFramedModelTest, NamesInAnyCaseShareOneModelAndReselectItsTextures) {
    C3DModel* const first = getKeyFramedModel("crate.txt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->partCount, 1);
    // The count is taken between the two fetches. The second must return the same model without a
    // new table entry, yet still select the textures again, so the number has to rise.
    const int32_t selections = textureSelections();
    EXPECT_GT(selections, 0);
    EXPECT_EQ(getKeyFramedModel("CRATE.TXT"), first);
    EXPECT_EQ(getKeyFramedModelCount(), 1);
    EXPECT_GT(textureSelections(), selections);
}

TEST_F(KeyFramedModelTest, PackageChunkOfAKnownNameChangesNothing) {
    SModelDesc other = crate("wood");
    // The second crate has two parts. If the later chunk replaced the model, or the table told
    // "Door" from "door", the part count or the model count would show it.
    other.parts.push_back(other.parts[0]);
    EXPECT_EQ(loadChunk("door", crate("wood")), 1);
    C3DModel* const door = getKeyFramedModel("DOOR");
    EXPECT_EQ(door->partCount, 1);
    EXPECT_EQ(door->boundsMax[0], 5.0f) << "the box covers every key frame";
    loadChunk("Door", other);
    EXPECT_EQ(getKeyFramedModelCount(), 1);
    EXPECT_EQ(getKeyFramedModel("door")->partCount, 1);
}

TEST_F(KeyFramedModelTest, PackagesFillTheTableThroughTheirHandler) {
    // The package loader finds a chunk's handler by its tag, so the handler must be registered
    // before the package is read.
    addPackageLoadHandler(kKeyFramedModelPackageTag, getKeyFramedModelFromPackage);
    const std::string package = modelwriter::keyFramedModelPackage({{"barrel", crate("wood")}, {"chest", crate("wood")}});
    CInStreamMemory in(package.data(), static_cast<int32_t>(package.size()));
    char error[256] = {};
    EXPECT_EQ(loadPackageFromStream(&in, error, sizeof(error)), 1) << error;
    EXPECT_EQ(getKeyFramedModelCount(), 2);
    EXPECT_THAT(report(), HasSubstr("chest"));
}

TEST_F(KeyFramedModelTest, ReportListsEachModelAndTheTotal) {
    EXPECT_EQ(report(), "--------------\nTotal                        0 0 models\n");
    C3DModel* const model = getKeyFramedModel("crate.txt");
    char line[64];
    // A report line is the name padded to 20 columns and the size right-aligned in 10, so
    // "crate.txt" is followed by 11 spaces before the number's field begins.
    std::snprintf(line, sizeof(line), "%-20s%10d\n", "crate.txt", model->getMemoryUsed());
    EXPECT_THAT(report(), HasSubstr(line));
    EXPECT_THAT(report(), HasSubstr(" 1 models\n"));
}

TEST_F(KeyFramedModelTest, InstanceAnimatesBetweenKeyFrames) {
    CKeyFramedModelInstance instance;
    instance.setName("crate.txt");
    instance.preCache();
    EXPECT_EQ(instance.boundsMin[0], -1.0f);
    EXPECT_EQ(instance.boundsMax[0], 5.0f);
    C3DModel* const model = instance.getModelPtr();
    SVertex hit{};
    // The segments run along z, one at x = 0 and one at x = 4. At key 0 the box covers x from -1
    // to 1 and stops the first alone; at key 1 it covers 3 to 5 and stops the second alone.
    const CVector start{0.0f, 0.0f, -10.0f};
    const CVector end{0.0f, 0.0f, 10.0f};
    EXPECT_LT(model->intersectSegment(start, end, 0.0f, &hit, 1.0f), 1.0f) << "key 0 stands at the origin";
    EXPECT_EQ(model->intersectSegment(start, end, 1.0f, &hit, 1.0f), kNoHit) << "key 1 has moved away";
    const CVector moved{4.0f, 0.0f, -10.0f};
    const CVector movedEnd{4.0f, 0.0f, 10.0f};
    EXPECT_LT(model->intersectSegment(moved, movedEnd, 1.0f, &hit, 1.0f), 1.0f);
    EXPECT_EQ(model->intersectSegment(moved, movedEnd, 0.0f, &hit, 1.0f), kNoHit);
}

TEST_F(KeyFramedModelTest, InstanceFetchesItsModelAgainAfterARelease) {
    CKeyFramedModelInstance instance;
    instance.setName("crate.txt");
    instance.preCache();
    // Releasing the models empties the table while the instance still exists. Its getBounds must
    // then fetch the model again by name, which shows as the count going from 0 back to 1.
    releaseKeyFramedModels();
    EXPECT_EQ(getKeyFramedModelCount(), 0);
    float min[3];
    float max[3];
    instance.getBounds(min, max);
    EXPECT_EQ(getKeyFramedModelCount(), 1);
    EXPECT_EQ(max[0], 5.0f);
    EXPECT_EQ(instance.getModelPtr(), getKeyFramedModel("crate.txt"));
}

TEST(KeyFramedModelDeathTest, UseBeforePreCacheNamesTheModel) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(
        {
            CKeyFramedModelInstance instance;
            instance.setName("lamp");
            float min[3];
            float max[3];
            instance.getBounds(min, max);
        },
        ::testing::ExitedWithCode(1),
        HasSubstr("Tried to do something with model lamp, but modelPtr not set.  (CKeyFramedModelInstance::preCache "
                  "not called."));
}

// The table is filled inside the child process, so the parent's table stays as it was. Names
// model0 to model255 take the 256 places, and "extra" is refused for lack of room although no file
// of that name was written.
TEST(KeyFramedModelDeathTest, TheTableHoldsAtMost256Models) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(
        {
            hardwareActive = 0;
            initTextureCache(16);
            addColourTexture("wood", 0xFF806040);
            for (int32_t i = 0; i < kMaxKeyFramedModels; ++i) {
                loadChunk("model" + std::to_string(i), crate("wood"));
            }
            getKeyFramedModel("extra");
        },
        ::testing::ExitedWithCode(1),
        HasSubstr("Can't load extra because keyFrame model manager is full.  (Size is 256)"));
}

// Run in a folder of its own, so the fatal error's errorlog.txt is left there.
TEST(KeyFramedModelDeathTest, NamesTooLongForTheTableAreFatal) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    // Two names sharing their first 63 characters would both be kept as those 63.
    const std::string longName = std::string(63, 'm') + "-door";
    const struct {
        const char* what;
        void (*use)(const std::string& name);
        const char* message;
    } cases[] = {
        {"getKeyFramedModel", [](const std::string& name) { getKeyFramedModel(name.c_str()); },
         "getKeyFramedModel - name too long: "},
        {"package chunk",
         [](const std::string& name) {
             // These bytes are not a model. The name has to be refused before the chunk is read,
             // or a different error would come first.
             std::string bytes = "not read";
             CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
             getKeyFramedModelFromPackage(kKeyFramedModelPackageTag, name.c_str(), &in);
         },
         "getKeyFramedModel - name too long: "},
        {"setName",
         [](const std::string& name) {
             CKeyFramedModelInstance instance;
             instance.setName(name.c_str());
         },
         "CKeyFramedModelInstance::setName - name too long: "},
    };
    for (const auto& c : cases) {
        // The first check wants the whole long name in the message, not a shortened one. The
        // second uses 64 characters, the shortest name that no longer fits.
        EXPECT_EXIT(c.use(longName), ::testing::ExitedWithCode(1), HasSubstr(c.message + longName)) << c.what;
        EXPECT_EXIT(c.use(std::string(64, 'm')), ::testing::ExitedWithCode(1), HasSubstr(c.message)) << c.what;
    }
    EXPECT_TRUE(fileExists(folder.file("errorlog.txt")));
}

TEST_F(KeyFramedModelTest, NamesOf63CharactersFit) {
    // 59 letters and ".txt" make exactly 63 characters, the longest name accepted. The instance
    // and the table must both keep it whole, or the two fetches would not meet in one model.
    const std::string name = std::string(59, 'c') + ".txt";
    folder.write("models/" + name, modelwriter::modelText(crate("wood"), 5, 3));
    CKeyFramedModelInstance instance;
    instance.setName(name.c_str());
    EXPECT_STREQ(instance.modelName, name.c_str());
    instance.preCache();
    EXPECT_EQ(instance.getModelPtr(), getKeyFramedModel(name.c_str()));
    EXPECT_EQ(getKeyFramedModelCount(), 1);
}

}  // namespace
