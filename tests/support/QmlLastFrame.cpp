// Linked into every test program that loads views (qml_test_support forces it in, see its
// CMakeLists.txt). Qt Quick's scene graph deletes the texture of a picture only when it draws the
// next frame after the picture has gone, in any window; the pictures of a program's last test (its
// windows, Qt Quick's picture cache emptied at exit) would wait for a frame that never comes, and
// be reported as leaked when the program ends. Once every test has run, the pictures nothing shows
// any more are dropped and one frame of a window of no size is drawn.
#include <QQuickWindow>
#include <gtest/gtest.h>

extern "C" {
// Named in the linker's command line (--undefined) so that this file is always linked.
int imclient_qml_last_frame = 0;
}

namespace {

class LastFrame : public ::testing::Environment {
public:
    void TearDown() override {
        QQuickWindow window;
        window.resize(1, 1);
        window.releaseResources();
        (void)window.grabWindow();
    }
};

[[maybe_unused]] const bool registered = (::testing::AddGlobalTestEnvironment(new LastFrame), true);

}  // namespace
