#include <gtest/gtest.h>

#include "app/input_wiring.h"
#include "fixture.h"
#include "window/pet_window.h"

using namespace purrlin;

TEST(InputHost, PageCallsReachThePetWindowOnlyWhenItExisted) {
  HeadlessApp without;
  auto host = app::make_input_host(without.app);
  EXPECT_FALSE(host->call_page("__niloDispatchInput", "{}")) << "the consumer then emits instead";

  HeadlessApp f;
  ASSERT_TRUE(f.shell().create_window(window::pet_window_config()));
  auto pet = app::make_input_host(f.app);
  f.shell().run(
      [&] {
        EXPECT_TRUE(pet->call_page("f", "1"));
        f.shell().exit(0);
      },
      {});
  auto scripts = f.shell().scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], (std::pair<std::string, std::string>{"main", "window.f&&window.f(1)"}));
}
