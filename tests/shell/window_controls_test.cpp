// A page's own window controls (a drawn title bar): dragging the window and the maximize
// toggle reach the window.
#include <gtest/gtest.h>

#include "shell_fixture.hpp"
#include "windows.hpp"

namespace talvo {
namespace {

using testing::Shell;

TEST(WindowControls, PagesDragAndMaximizeTheirWindow) {
  Shell shell(testing::Files{{"clouds", "0\ta.org\n3\tb.org\n"}});
  open_cloud_window(shell.app(), 3);
  shell.pump();
  for (const char* label : {"main", "cloud-3"}) {
    auto dragged = shell.backend().call(label, "host:window.start_dragging");
    EXPECT_TRUE(dragged.ok) << label << ": " << dragged.value;
    EXPECT_EQ(shell.window(label)->drags, 1) << label;

    for (bool maximized : {true, false}) {
      auto toggled = shell.backend().call(label, "host:window.internal_toggle_maximize");
      EXPECT_TRUE(toggled.ok) << label << ": " << toggled.value;
      EXPECT_EQ(shell.window(label)->maximized, maximized) << label;
    }
  }
  // Only the window whose page asked.
  EXPECT_EQ(shell.window("main")->drags, 1);
}

}  // namespace
}  // namespace talvo
