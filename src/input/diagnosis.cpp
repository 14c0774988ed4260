#include "input/diagnosis.h"

#include "input/flags.h"

namespace purrlin::input {

namespace {

std::string devices_line(const platform::DeviceAccess& a) {
  if (!a.known) return "此桌面不读取设备文件";
  if (!a.present) return "没有 /dev/input 目录";
  if (a.unreadable > 0)
    return "无法读取（" + std::to_string(a.unreadable) + " 个设备无权限，" +
           std::to_string(a.readable) + " 个可读）";
  return "可读（" + std::to_string(a.readable) + " 个设备）";
}

std::string bus_line(const std::optional<bool>& bus) {
  if (!bus) return "此桌面没有（密码框保护不可用）";
  return *bus ? "已连接（密码框保护可用）" : "无法连接（密码框保护不可用）";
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
  if (d.accessibility_bus == false) {
    add("无法连接辅助功能总线（AT-SPI）：密码框保护无法识别正在输入的密码框。请确认已安装 "
        "at-spi2-core，并在桌面设置中开启辅助技术支持，然后重新登录。");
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
  std::string source =
      screen ? "运行中（已收 " + std::to_string(d.key_source_key_downs) + " 次按键）"
             : "未运行" + (d.key_source_problem.empty() ? std::string()
                                                        : "（" + d.key_source_problem + "）");
  std::string keyboard = d.hid_active
                             ? "运行中（已识别 " + std::to_string(d.hid_devices) +
                                   " 台键盘，已收 " + std::to_string(d.hid_key_downs) + " 次按键）"
                             : std::string("未运行（需读取 /dev/input 的权限）");
  std::string hint = missing_hint(d);
  if (hint.empty()) {
    hint = d.accepted_key_presses > 0
               ? "键盘监听工作正常！"
               : "各通道均已就绪！请先随便敲几下键盘测试；若仍无响应，请点击托盘「重新连接输入」"
                 "后再试。";
  }
  std::string out;
  out += "X 显示服务器键鼠通道（XInput2）：" + source;
  out += "\n/dev/input 设备访问：" + devices_line(d.devices);
  out += "\n键盘设备通道：" + keyboard;
  out += "\n辅助功能总线（AT-SPI）：" + bus_line(d.accessibility_bus);
  out += "\n累计全局按键：" + std::to_string(d.accepted_key_presses) + " 次";
  out += "\n\n" + hint;
  return out;
}

}  // namespace purrlin::input
