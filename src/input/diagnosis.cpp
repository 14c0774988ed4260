#include "input/diagnosis.h"

#include "input/flags.h"

namespace purrlin::input {

namespace {

constexpr std::string_view GRANTED = "已授权";
constexpr std::string_view NOT_IN_EFFECT = "未生效";

// The device files may be read (or there are none to refuse).
bool devices_readable(const platform::DeviceAccess& a) {
  return !a.known || (a.present && a.unreadable == 0);
}

// What is missing and how to mend it, one paragraph each.
std::string missing_hint(const InputDiagnosis& d) {
  std::string out;
  auto add = [&out](const std::string& s) {
    if (!out.empty()) out += "\n";
    out += s;
  };
  if (!d.key_source_running) {
    add("无法通过 X 显示服务器监听全局键盘与鼠标" +
        (d.key_source_problem.empty() ? std::string() : "（" + d.key_source_problem + "）") +
        "：请在 X11 会话中运行 Purrlin，Wayland 会话不允许监听全局输入。");
  }
  const auto& a = d.devices;
  if (a.known && !a.present) {
    add("本机没有 /dev/input 设备目录：键盘媒体键、触控板与手柄无法直接读取。");
  } else if (a.known && a.unreadable > 0) {
    std::string user = a.user.empty() ? "$USER" : a.user;
    if (a.in_input_group)
      add("用户 " + user +
          " 已在 input 组中，但当前登录会话尚未生效：请注销并重新登录后再打开 Purrlin。");
    else
      add("无法读取 /dev/input/event*（" + std::to_string(a.unreadable) + " 个设备）：用户 " +
          user + " 不在 input 组中。请运行「sudo usermod -aG input " + user +
          "」，然后注销并重新登录。");
  }
  return out;
}

}  // namespace

InputDiagnosis read_input_diagnosis(const platform::Input& input, const InputFlags& f,
                                    bool key_source_running, std::string key_source_problem) {
  InputDiagnosis d;
  d.key_source_running = key_source_running;
  d.key_source_problem = std::move(key_source_problem);
  d.key_source_key_downs = f.source.key_downs.load();
  d.hid_active = f.hid.active.load();
  d.hid_devices = f.hid.device_count.load();
  d.hid_key_downs = f.hid.key_downs.load();
  d.devices = input.device_access();
  d.accepted_key_presses = f.consumer.accepted_key_presses.load();
  return d;
}

std::string diagnosis_report(const InputDiagnosis& d) {
  const bool screen = d.key_source_running;
  const bool devices = devices_readable(d.devices);
  std::string tap = screen ? "运行中（已收 " + std::to_string(d.key_source_key_downs) + " 次按键）"
                           : std::string("未运行");
  std::string hid = d.hid_active
                        ? "运行中（已识别 " + std::to_string(d.hid_devices) + " 台键盘，已收 " +
                              std::to_string(d.hid_key_downs) + " 次按键）"
                        : std::string("未运行（需输入监控权限）");
  std::string hint;
  if (!screen || !devices)
    hint = missing_hint(d);
  else if (d.accepted_key_presses > 0)
    hint = "键盘监听工作正常！";
  else
    hint =
        "权限均已生效！请先随便敲几下键盘测试；若刚刚才打开权限或使用外置蓝牙键盘/Karabiner "
        "仍无响应，请先完全退出 Purrlin（托盘「退出」）再重新打开，以刷新 macOS 15/26 "
        "进程级输入监控令牌。";
  std::string out;
  out += "辅助功能权限：" + std::string(screen ? GRANTED : NOT_IN_EFFECT);
  out += "\n输入监控权限：" + std::string(devices ? GRANTED : NOT_IN_EFFECT);
  out += "\nCGEventTap 通道：" + tap;
  out += "\nIOHIDManager 通道：" + hid;
  // There is no third key channel on this desktop, and no secure keyboard entry that could lock.
  out += "\nAppKit 备用通道：未运行（此系统没有这一通道）";
  out += "\n安全键盘输入状态：未锁定（正常）";
  out += "\n累计全局按键：" + std::to_string(d.accepted_key_presses) + " 次";
  out += "\n\n" + hint;
  return out;
}

}  // namespace purrlin::input
