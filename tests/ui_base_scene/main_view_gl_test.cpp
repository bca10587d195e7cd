// The main window's 3D view under Xvfb (Mesa): a program compiled through the
// preview path is drawn, the four views are saved as screenshots for people to
// look at, hiding a tool takes its moves out of the picture, a click on a move
// names its line, and the scene, drawn in a window of its own, is on a picture
// of the window that holds it. Skipped only where no OpenGL 3.3 core context
// can be made.

#include "ui_base/scene/gl_renderer.h"
#include "ui_base/scene/main_view_3d.h"
#include "ui_base/scene/tool_tree.h"
#include "ui_base/scene/view_control.h"

#include "tests/support/qt/pixels.h"
#include "tests/support/qt/wait.h"
#include "tests/toolpath_model/model_fixture.h"
#include "tests/toolpath_model/program_preview.h"
#include "toolpath/model/gcode_lines.h"


#include <QApplication>
#include <QDir>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace sparvel::scene {
namespace {

// A small job with two tools: a pocket outline and a drilled circle of holes
// with the first, a ring of arcs with the second; rapids between them.
std::vector<std::string> sampleProgram() {
    std::vector<std::string> p = {"G21 G90 G17", "T1", "F800", "G0 X0 Y0 Z5", "G1 Z-1",
                                  "G1 X120", "G1 Y80", "G1 X0", "G1 Y0", "G0 Z5"};
    for (int i = 0; i < 6; ++i) {
        const double x = 60 + 25 * std::cos(i * std::numbers::pi / 3);
        const double y = 40 + 25 * std::sin(i * std::numbers::pi / 3);
        p.push_back("G0 X" + std::to_string(x) + " Y" + std::to_string(y));
        p.push_back("G1 Z-3");
        p.push_back("G0 Z5");
    }
    p.insert(p.end(), {"T2", "F600", "G0 X20 Y40", "G1 Z-2", "G2 X100 Y40 I40 J0",
                       "G2 X20 Y40 I-40 J0", "G1 Z-4", "G3 X60 Y0 I40 J0", "G0 Z20", "M2"});
    return p;
}

class ViewHost : public MainView3DHost {
public:
    ViewHost() : preview(limits()) {}
    std::shared_ptr<const ConfigSnapshot> config() const override { return config_; }
    TGCodeLines* model() override { return &preview.model(); }
    bool CompiledOK() const override { return compiled; }

    void compile(std::vector<std::string> lines) {
        compiled = preview.run(std::move(lines)) == interp::RS274NGC_EXIT;
    }

    testing::ProgramPreview preview;
    bool compiled = false;

private:
    std::shared_ptr<const ConfigSnapshot> config_ =
        std::make_shared<const ConfigSnapshot>(preview.session->config());

    static ConfigSnapshot limits() {
        ConfigSnapshot c = testing::roomyConfig();
        c.Axis[0].MinLim = -20;
        c.Axis[0].MaxLim = 200;
        c.Axis[1].MinLim = -20;
        c.Axis[1].MaxLim = 150;
        c.Axis[2].MinLim = -50;
        c.Axis[2].MaxLim = 100;
        return c;
    }
};

using test_support::countColour;

// Pixels where red stands out, antialiased text included.
int countReddish(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() - c.green() > 60 && c.red() - c.blue() > 60)
                ++n;
        }
    return n;
}

class MainViewGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<MainView3D>(host);
        view->resize(900, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->grabFramebuffer(); // makes the context
        if (!view->glReady())
            GTEST_SKIP() << "no OpenGL 3.3 core context";
        host.compile(sampleProgram());
        ASSERT_TRUE(host.compiled);
        tree.setToolpathModel(host.model());
        tree.setCompiledOK(true);
        for (int32_t i = 0; i < host.model()->ToolCount(); ++i)
            tree.AddTool(*host.model()->Tool(i));
        connect();
        view->SetContainer();
        view->setShowWorkExtents(true);
        view->UpdateToolPosition({60, 40, 10, 0, 0, 0}, 0);
    }
    // As docking does: the view under another top-level, shown.
    void moveViewInto(QWidget& window) {
        window.resize(900, 700);
        view->setParent(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view->show();
    }
    void connect() {
        QObject::connect(&tree, &ToolTree::toolVisibilityChanged, view.get(),
                         [this](int, bool) { view->refreshToolVisibility(); });
    }

    ViewHost host;
    std::unique_ptr<MainView3D> view;
    ToolTree tree;
};

TEST_F(MainViewGLTest, FourViewsOfACompiledProgram) {
    QDir().mkpath(SCREENSHOT_DIR);
    const std::pair<StandardView, const char*> views[] = {{StandardView::Top, "top"},
                                                          {StandardView::Left, "left"},
                                                          {StandardView::Front, "front"},
                                                          {StandardView::Isometric, "isometric"}};
    for (const auto& [v, name] : views) {
        SCOPED_TRACE(name);
        view->SetView(v);
        const QImage img = view->grabFramebuffer();
        ASSERT_TRUE(img.save(QString(SCREENSHOT_DIR) + "/main_view_" + name + ".png"));
        // Both tools' moves are on the picture: yellow T1, blue T2.
        EXPECT_GT(countColour(img, 255, 255, 0), 100);
        if (v != StandardView::Left) {
            EXPECT_GT(countColour(img, 0, 0, 255), 100);
        }
        // Arcs far below a pixel per segment may be drawn coarser, never finer.
        EXPECT_GT(view->renderStats().drawnPathSegments, 20);
        EXPECT_LE(view->renderStats().drawnPathSegments, view->renderStats().pathSegments);
    }
    // The extents stay inside the soft limits.
    ASSERT_TRUE(view->container());
    EXPECT_FALSE(view->container()->FileOutOfLimits);
    EXPECT_EQ(view->container()->texts[0], "X: 120.00");
}

TEST_F(MainViewGLTest, HidingAToolTakesItsMovesOutOfThePicture) {
    view->SetView(StandardView::Top);
    const QImage before = view->grabFramebuffer();
    const int64_t allSegments = view->renderStats().drawnPathSegments;
    ASSERT_GT(countColour(before, 0, 0, 255), 100);

    tree.toggleTool(1);
    EXPECT_FALSE(host.model()->Tool(1)->Visible());
    const QImage hidden = view->grabFramebuffer();
    hidden.save(QString(SCREENSHOT_DIR) + "/main_view_top_T2_hidden.png");
    const int64_t withoutT2 = view->renderStats().drawnPathSegments;
    EXPECT_EQ(countColour(hidden, 0, 0, 255), 0);
    EXPECT_GT(countColour(hidden, 255, 255, 0), 100);

    // T2 alone: the two pictures' segments add up to the whole.
    tree.toggleTool(1);
    tree.toggleTool(0);
    const QImage onlyT2 = view->grabFramebuffer();
    const int64_t withoutT1 = view->renderStats().drawnPathSegments;
    EXPECT_GT(withoutT2, 0);
    EXPECT_GT(withoutT1, 0);
    EXPECT_EQ(withoutT1 + withoutT2, allSegments);
    // Only the tool's tip point is yellow then.
    EXPECT_LT(countColour(onlyT2, 255, 255, 0), countColour(hidden, 255, 255, 0) / 4);

    tree.toggleTool(0);
    view->grabFramebuffer();
    EXPECT_EQ(view->renderStats().drawnPathSegments, allSegments);
}

TEST_F(MainViewGLTest, NodesGreyedOnTheirOwnAreDrawnGreyBesideTheirSetsColour) {
    view->SetView(StandardView::Isometric);
    const QImage coloured = view->grabFramebuffer();
    const int greyBefore = countColour(coloured, 128, 128, 128, 8); // the grid
    // The pocket outline (T1's first feeds) grey, the rest of T1 yellow; T2's
    // rapids greyed as a whole, its arcs half: sets of mixed colours beside
    // sets of one colour each.
    LineSet& t1 = host.model()->Tool(0)->LinearFeed();
    t1.setNodesGrey(0, 9, true);
    host.model()->Tool(1)->Rapids().setAllGrey(true);
    LineSet& arcs = host.model()->Tool(1)->ArcFeed();
    arcs.setNodesGrey(0, arcs.nodeCount() / 2, true);
    view->SetContainer();
    const QImage greyed = view->grabFramebuffer();
    greyed.save(QString(SCREENSHOT_DIR) + "/main_view_isometric_greyed.png");
    EXPECT_GT(countColour(greyed, 128, 128, 128, 8), greyBefore + 300);
    EXPECT_GT(countColour(greyed, 255, 255, 0, 8), 20) << "T1's holes keep its colour";
    EXPECT_GT(countColour(greyed, 0, 0, 255), 50) << "the later arcs keep T2's colour";
    EXPECT_LT(countColour(greyed, 0, 0, 255), countColour(coloured, 0, 0, 255) * 3 / 4);

    t1.setAllGrey(false);
    host.model()->Tool(1)->StopSimulation();
    view->SetContainer();
    EXPECT_EQ(view->grabFramebuffer(), coloured);
}

TEST_F(MainViewGLTest, StillDrawsAfterMovingToAnotherWindow) {
    QWidget window;
    ASSERT_NO_FATAL_FAILURE(moveViewInto(window));
    const int64_t before = view->renderStats().frames;
    view->SetView(StandardView::Top);
    EXPECT_TRUE(test_support::eventuallyWithEvents(
        [&] { return view->renderStats().frames > before; }, 5000))
        << "the screen gets a frame there";
    const QImage img = view->grabFramebuffer();
    EXPECT_GT(view->renderStats().drawnPathSegments, 20);
    EXPECT_GT(countColour(img, 255, 255, 0), 100);
    EXPECT_GT(countColour(img, 0, 0, 255), 100);
    view->setParent(nullptr);
}

TEST_F(MainViewGLTest, APictureOfTheWindowHoldsTheScene) {
    // The scene is in a native window of its own, which a picture painted
    // from the widgets would leave black.
    QWidget window;
    ASSERT_NO_FATAL_FAILURE(moveViewInto(window));
    view->SetView(StandardView::Top);
    const QImage picture = window.grab().toImage();
    EXPECT_GT(countColour(picture, 255, 255, 0), 100);
    EXPECT_GT(countColour(picture, 0, 0, 255), 100);
    view->setParent(nullptr);
}

TEST_F(MainViewGLTest, TheToolIsRedrawnWhenItMovesAPixelAndAtABoundedRate) {
    auto frames = [&] { return view->renderStats().frames; };
    // Until the view shows what it was asked for and waits for nothing more.
    auto settled = [&] {
        return test_support::eventuallyWithEvents([&] { return !view->frameOutstanding(); }, 5000);
    };
    ASSERT_TRUE(settled()) << "the set-up's frame was never drawn";
    const int64_t before = frames();
    view->UpdateToolPosition({60.0001, 40, 10, 0, 0, 0}, 0);
    EXPECT_FALSE(view->frameOutstanding()) << "a move of less than a pixel asks for no frame";
    view->UpdateToolPosition({90, 40, 10, 0, 0, 0}, 0);
    EXPECT_TRUE(view->frameOutstanding());
    ASSERT_TRUE(settled());
    EXPECT_EQ(frames(), before + 1);
    // A burst of positions, as a fast poll brings them, is drawn a frame or
    // two at a time, ending on the last one.
    const int64_t afterMove = frames();
    for (int i = 1; i <= 20; ++i)
        view->UpdateToolPosition({90.0 + i * 5, 40, 10, 0, 0, 0}, 0);
    ASSERT_TRUE(settled());
    EXPECT_GE(frames(), afterMove + 1);
    EXPECT_LE(frames(), afterMove + 2);
    view->UpdateToolPosition({190, 40, 10, 0, 0, 0}, 0);
    EXPECT_FALSE(view->frameOutstanding()) << "the last position drawn is where the tool stands";
}

TEST_F(MainViewGLTest, ToolTreeNodeTakesTheEditorToTheToolsLine) {
    tree.resize(200, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_EQ(tree.toolNodeCount(), 2);
    const QModelIndex t2 = tree.model()->index(1, 0, tree.model()->index(0, 0));
    EXPECT_EQ(t2.data().toString(), "T2");
    QSignalSpy selected(&tree, &ToolTree::toolLineSelected);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(t2).center());
    ASSERT_EQ(selected.count(), 1);
    const auto program = sampleProgram();
    const auto line = std::find(program.begin(), program.end(), "T2") - program.begin() + 1;
    EXPECT_EQ(selected.at(0).at(0).toInt(), line);
    // Nothing while the program did not compile.
    tree.setCompiledOK(false);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(t2).center());
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(MainViewGLTest, ClickOnAMoveNamesItsLine) {
    view->SetView(StandardView::Top);
    view->grabFramebuffer();
    QSignalSpy picked(view.get(), &MainView3D::linePicked);
    // The pocket's side along Y at X 120 (line 7: "G1 Y80").
    const auto s = view->camera().worldToScreen({120, 40, -1}, view->viewport());
    ASSERT_TRUE(s);
    const QPoint at(static_cast<int>(s->x / view->devicePixelRatioF()),
                    static_cast<int>(s->y / view->devicePixelRatioF()));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 7);
    // The operator's click comes from the window system to the window the
    // scene is drawn in, which covers the view.
    QWindow* surface = view->windowHandle()->findChild<QWindow*>();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(1).at(0).toInt(), 7);
}

TEST_F(MainViewGLTest, RapidsOutsideTheLimitsColourTheirAxisRed) {
    auto program = sampleProgram();
    program.insert(program.end() - 1, "G0 Y170"); // past Y 150 by rapid only
    host.compile(program);
    EXPECT_TRUE(view->SetContainer());
    EXPECT_TRUE(view->container()->outOfLimits[1]);
    EXPECT_FALSE(view->container()->outOfLimits[0]);
    view->SetView(StandardView::Isometric);
    const QImage img = view->grabFramebuffer();
    img.save(QString(SCREENSHOT_DIR) + "/main_view_out_of_limits.png");
    // The Y length is drawn red: more red than without the extents.
    view->setShowWorkExtents(false);
    const QImage without = view->grabFramebuffer();
    EXPECT_GT(countReddish(img), countReddish(without) + 20);
}

// A long path uploaded a share at a time, each share as small as it comes,
// is drawn exactly as the same path uploaded at once, and nothing of it is
// drawn before it is all there; a set that grows meanwhile starts it anew.
TEST(GLRendererUpload, APathUploadedAShareAtATimeIsDrawnAsOneUploadedAtOnce) {
    QOffscreenSurface surface;
    surface.setFormat(SceneGLWidget::sceneFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(SceneGLWidget::sceneFormat());
    if (!context.create() || !context.makeCurrent(&surface))
        GTEST_SKIP() << "no OpenGL context";
    const Viewport viewport{400, 300};
    QOpenGLFramebufferObject target(viewport.width, viewport.height, QOpenGLFramebufferObject::Depth);
    ASSERT_TRUE(target.bind());
    GLRenderer renderer;
    if (!renderer.initialize())
        GTEST_SKIP() << "no OpenGL 3.3 core context";

    // Rows of short feeds over a rippled surface, a dashed rapid back after
    // each, and a stretch of nodes greyed on their own (a set of two colours).
    LineSet feed{RGBToInt(255, 255, 0), kSolidPattern};
    LineSet rapids{RGBToInt(255, 255, 255), kDashedPattern};
    for (int row = 0; row < 200; ++row) {
        const float y = static_cast<float>(row);
        TVector3f from{0, y, 0};
        for (int i = 1; i <= 1000; ++i) {
            const float x = 0.2f * static_cast<float>(i);
            const TVector3f to{x, y, std::sin(x * 0.3f) * std::cos(y * 0.2f)};
            feed.AddNode(from);
            feed.AddNode(to);
            from = to;
        }
        rapids.AddNode(from);
        rapids.AddNode({0, y + 1, 5});
    }
    feed.setNodesGrey(100000, 140000, true);
    const std::vector<PathSetInput> sets = {{&rapids, 0, true}, {&feed, 0, false}};
    WorkFrame work;
    work.compiledOK = true;
    work.zeroExtent = false;
    work.minExtent = {0, 0, -1};
    work.maxExtent = {200, 200, 5};
    RenderFrame frame;
    frame.viewport = viewport;
    SetView(frame.camera, StandardView::Isometric, work, viewport);

    renderer.uploadPath(sets);
    renderer.render(frame);
    const QImage atOnce = target.toImage();
    const RenderStats whole = renderer.stats();
    ASSERT_EQ(whole.pathSegments, 200000 + 200);

    renderer.startPathUpload(sets);
    int shares = 0;
    while (!renderer.continuePathUpload(sets, 0)) {
        ++shares;
        renderer.render(frame);
        ASSERT_EQ(renderer.stats().drawnPathSegments, 0) << "after share " << shares;
    }
    EXPECT_GT(shares, 3);
    renderer.render(frame);
    EXPECT_EQ(renderer.stats().drawnPathSegments, whole.drawnPathSegments);
    EXPECT_EQ(target.toImage(), atOnce);

    renderer.startPathUpload(sets);
    renderer.continuePathUpload(sets, 0);
    feed.AddNode({0, 0, 0});
    feed.AddNode({10, 10, 0});
    EXPECT_TRUE(renderer.continuePathUpload(sets, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(renderer.stats().pathSegments, 200000 + 200 + 1);
    target.release();
    context.doneCurrent();
}

} // namespace
} // namespace sparvel::scene

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
