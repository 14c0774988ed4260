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
  d.accepted_key_presses = 12;
  return d;
}

}  // namespace

TEST(InputDiagnosis, ReportOfWorkingChannels) {
  EXPECT_EQ(
      diagnosis_report(all_readable()),
      "辅助功能权限：已授权\n输入监控权限：已授权\nCGEventTap 通道：运行中（已收 12 次按键）\n"
      "IOHIDManager 通道：运行中（已识别 2 台键盘，已收 9 次按键）\n"
      "AppKit 备用通道：未运行（此系统没有这一通道）\n安全键盘输入状态：未锁定（正常）\n"
      "累计全局按键：12 次\n\n键盘监听工作正常！");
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
       {"累计全局按键：0 次", "权限均已生效！请先随便敲几下键盘测试；"}},
      {"not in the input group",
       with([](auto& d) {
         d.devices.readable = 0;
         d.devices.unreadable = 4;
         d.hid_active = false;
       }),
       {"输入监控权限：未生效", "IOHIDManager 通道：未运行（需输入监控权限）",
        "用户 alice 不在 input 组中", "sudo usermod -aG input alice", "注销并重新登录"}},
      {"in the group, not logged in again",
       with([](auto& d) {
         d.devices.unreadable = 1;
         d.devices.in_input_group = true;
       }),
       {"输入监控权限：未生效", "用户 alice 已在 input 组中，但当前登录会话尚未生效"}},
      {"no device folder",
       with([](auto& d) { d.devices = {.known = true, .present = false}; }),
       {"输入监控权限：未生效", "本机没有 /dev/input 设备目录"}},
      {"no X input",
       with([](auto& d) {
         d.key_source_running = false;
         d.key_source_problem = "the X server has no XInput2";
       }),
       {"辅助功能权限：未生效", "CGEventTap 通道：未运行", "（the X server has no XInput2）",
        "X11 会话"}},
  };
  for (const auto& c : cases) {
    auto report = diagnosis_report(c.d);
    for (const auto& s : c.has) EXPECT_NE(report.find(s), std::string::npos) << c.what << ": " << s;
    EXPECT_EQ(report.find("键盘监听工作正常"), std::string::npos) << c.what;
  }
}
