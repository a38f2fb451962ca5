#include "graphsfixture.h"

#include "gui/graphs/surfaceview.h"

#include <QPainter>

namespace {

// Under a real X server with Mesa: the surface draws, and its picture
// matches the control image.
TEST_F(Graph3DFixture, TheSurfaceDrawsTheGridWhereOpenGLIsAvailable)
{
    ASSERT_TRUE(TasSurfaceView::Available()) << "run under xvfb-run";
    Open();
    Update();
    // Printing draws what is in front: first the heat map, then the surface.
    QImage heatMap(360, 240, QImage::Format_RGB32);
    heatMap.fill(Qt::white);
    {
        QPainter painter(&heatMap);
        frame->Render(painter, heatMap.rect());
    }
    EXPECT_NE(heatMap.pixel(180, 120), QColor(Qt::white).rgb()) << "the heat map is drawn";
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
    QImage printed(360, 240, QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        frame->Render(painter, printed.rect());
    }
    EXPECT_NE(printed, heatMap) << "the surface is printed, not the hidden heat map";
    EXPECT_NE(printed.pixel(180, 120), QColor(Qt::white).rgb());

    // The frame modes and colours change the drawn surface at once.
    Find<QToolButton>(frame, "SB_WiredColorFrame")->click();
    EXPECT_NE(frame->Surface()->Image(QSize(360, 240)), image);
}

} // namespace
