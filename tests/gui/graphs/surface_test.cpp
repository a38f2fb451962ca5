#include "graphsfixture.h"

#include "gui/graphs/surfaceview.h"

namespace {

// Under a real X server with Mesa: the surface draws, and its picture
// matches the control image.
TEST_F(Graph3DFixture, TheSurfaceDrawsTheGridWhereOpenGLIsAvailable)
{
    ASSERT_TRUE(TasSurfaceView::Available()) << "run under xvfb-run";
    Open();
    Find<QRadioButton>(frame, "RB_3DPlot_3D")->setChecked(true);
    Update();
    ASSERT_TRUE(frame->Surface()->HasSurface());
    EXPECT_EQ(frame->findChild<QLabel*>(S("ST_3DPlot_NoOpenGL")), nullptr);
    QTest::qWait(300);
    const QImage image = frame->Surface()->Image(QSize(360, 240));
    ASSERT_FALSE(image.isNull());
    const QString folder = QString::fromLocal8Bit(qgetenv("PARAMORA_SCREENSHOT_DIR"));
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        frame->Surface()->Image(QSize(900, 600)).save(QDir(folder).filePath(S("graph3d-surface.png")));
    }
    QString report;
    EXPECT_TRUE(TasRenderChecker::Matches(image, S("graph3d-surface"), &report)) << report.toStdString();

    // The frame modes and colours change the drawn surface at once.
    Find<QToolButton>(frame, "SB_WiredColorFrame")->click();
    EXPECT_NE(frame->Surface()->Image(QSize(360, 240)), image);
}

} // namespace
