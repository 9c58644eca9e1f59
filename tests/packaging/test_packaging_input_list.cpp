#include <gtest/gtest.h>

#include <functional>

#include "packaging/PackagingInputList.h"
#include "run/RunEngine.h"
#include "support/TestSupport.h"

using namespace kx;

namespace {

// A file that ends at once; the first one it is made for stops the run (the stop lets it finish).
class EndsAtOnce : public RunJob {
 public:
  explicit EndsAtOnce(std::function<void()> onStart) : onStart_(std::move(onStart)) {}
  void start() override {
    if (onStart_) onStart_();
    finishSoon({true, {}, {}, false});
  }
  JobEnd abort() override { return {}; }

 private:
  std::function<void()> onStart_;
};

class StoppingPlan : public RunPlan {
 public:
  StoppingPlan(RunEngine& engine, bool stop) : engine_(engine), stop_(stop) {}
  std::unique_ptr<RunJob> jobFor(const RunItem& item, int position, int) override {
    if (item.path.isEmpty()) return nullptr;
    if (stop_ && position == 0) return std::make_unique<EndsAtOnce>([this] { engine_.stopAfterRunningFiles(); });
    return std::make_unique<EndsAtOnce>(nullptr);
  }

 private:
  RunEngine& engine_;
  bool stop_;
};

}  // namespace

TEST(PackagingInputList, LinesShowPathsOnOneLineAndGiveTheRealPathBack) {
  PackagingInputList list;
  const QString plain = QStringLiteral("/in/clip.mp4");
  const QString broken = QStringLiteral("/in/new\nline.mp4");
  EXPECT_EQ(list.lineFor(plain), plain);
  const QString shown = list.lineFor(broken);
  EXPECT_EQ(shown, QStringLiteral("/in/new\u240Aline.mp4"));
  // A final line break adds no line; an empty line inside the list stays a line.
  EXPECT_EQ(list.paths({plain, QString(), shown, QString()}), QStringList({plain, QString(), broken}));
  EXPECT_EQ(list.paths({}), QStringList());
  list.forgetShownPaths();
  EXPECT_EQ(list.paths({shown}), QStringList({shown}));
}

TEST(PackagingInputList, AStoppedRunLeavesTheLinesItDidNotComeTo) {
  const QStringList items{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")};
  // The list as it stands at the run's end: a line added during the run was no item of it.
  const QStringList lines{QStringLiteral("a"), QString(), QStringLiteral("b2"), QStringLiteral("c"),
                          QStringLiteral("added")};
  for (const bool stop : {true, false}) {
    RunEngine engine(std::chrono::milliseconds(0));
    for (const QString& path : items) engine.add(path);
    ASSERT_TRUE(engine.start(std::make_unique<StoppingPlan>(engine, stop)));
    ASSERT_TRUE(kxt::waitUntil([&] { return !engine.running(); }, 30000));
    EXPECT_EQ(PackagingInputList::linesLeftAfterRun(lines, engine),
              stop ? QStringList({QStringLiteral("b2"), QStringLiteral("c")}) : QStringList())
        << stop;
  }
}
