#include "input/diagnosis.h"

#include <gtest/gtest.h>

using namespace purrlin::input;
using purrlin::platform::DeviceAccess;

namespace {

InputDiagnosis all_readable() {
  InputDiagnosis d;
  d.key_source_running = true;
  d.key_source_key_downs = 12;
  d.hid_active = true;
  d.hid_devices = 2;
  d.hid_key_downs = 9;
  d.devices = {.known = true, .present = true, .readable = 5, .unreadable = 0, .user = "alice"};
  d.accessibility_bus = true;
  d.accepted_key_presses = 12;
  return d;
}

}  // namespace

// This desktop's own channels: the X server's XInput2 source, the /dev/input devices and the
// accessibility bus; nothing of another system's channels or grants.
TEST(InputDiagnosis, ReportOfWorkingChannels) {
  std::string report = diagnosis_report(all_readable());
  EXPECT_EQ(report,
            "X 显示服务器键鼠通道（XInput2）：运行中（已收 12 次按键）\n"
            "/dev/input 设备访问：可读（5 个设备）\n"
            "键盘设备通道：运行中（已识别 2 台键盘，已收 9 次按键）\n"
            "辅助功能总线（AT-SPI）：已连接（密码框保护可用）\n"
            "累计全局按键：12 次\n\n键盘监听工作正常！");
  for (const char* foreign : {"CGEventTap", "IOHIDManager", "AppKit", "安全键盘输入", "macOS"})
    EXPECT_EQ(report.find(foreign), std::string::npos) << foreign;
}

TEST(InputDiagnosis, HintSaysWhatIsMissing) {
  struct Case {
    const char* what;
    InputDiagnosis d;
    std::vector<std::string> has;
  };
  auto with = [](auto edit) {
    InputDiagnosis d = all_readable();
    edit(d);
    return d;
  };
  const Case cases[] = {
      {"no key typed yet",
       with([](auto& d) { d.accepted_key_presses = 0; }),
       {"累计全局按键：0 次", "各通道均已就绪！请先随便敲几下键盘测试；", "重新连接输入"}},
      {"not in the input group",
       with([](auto& d) {
         d.devices.readable = 0;
         d.devices.unreadable = 4;
         d.hid_active = false;
       }),
       {"/dev/input 设备访问：无法读取（4 个设备无权限，0 个可读）",
        "键盘设备通道：未运行（需读取 /dev/input 的权限）", "用户 alice 不在 input 组中",
        "sudo usermod -aG input alice", "注销并重新登录"}},
      {"in the group, not logged in again",
       with([](auto& d) {
         d.devices.unreadable = 1;
         d.devices.in_input_group = true;
       }),
       {"/dev/input 设备访问：无法读取", "用户 alice 已在 input 组中，但当前登录会话尚未生效"}},
      {"no device folder",
       with([](auto& d) { d.devices = {.known = true, .present = false}; }),
       {"/dev/input 设备访问：没有 /dev/input 目录", "本机没有 /dev/input 设备目录"}},
      {"no X input",
       with([](auto& d) {
         d.key_source_running = false;
         d.key_source_problem = "the X server has no XInput2";
       }),
       {"X 显示服务器键鼠通道（XInput2）：未运行（the X server has no XInput2）", "X11 会话"}},
      {"no accessibility bus",
       with([](auto& d) { d.accessibility_bus = false; }),
       {"辅助功能总线（AT-SPI）：无法连接（密码框保护不可用）", "at-spi2-core"}},
  };
  for (const auto& c : cases) {
    auto report = diagnosis_report(c.d);
    for (const auto& s : c.has) EXPECT_NE(report.find(s), std::string::npos) << c.what << ": " << s;
    EXPECT_EQ(report.find("键盘监听工作正常"), std::string::npos) << c.what;
  }
}
