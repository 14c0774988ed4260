// Every command a page may call: its exact name, its argument keys in reading order with their
// kinds, how it runs, and whose work it is.
#include "app/dispatcher.h"

namespace purrlin::app {

namespace {
constexpr RunMode I = RunMode::Inline;
constexpr RunMode T = RunMode::Task;
constexpr RunMode P = RunMode::Pool;

constexpr CommandSpec COMMANDS[] = {
    // Settings and shell
    {"get_settings", "", I, "settings"},
    {"update_settings", "patch:AppSettings;changed:texts?", P, "settings"},
    {"set_autostart_mode", "autostart:bool;autostartAdmin:bool", P, "autostart"},
    {"get_resolved_locale", "", I, "shell"},
    {"get_app_version", "", I, "shell"},
    {"get_admin_status", "", I, "administrator mode"},
    {"get_pause_hotkey_status", "", I, "shell"},
    {"get_pet_runtime_status", "", I, "shell"},
    {"set_pet_visible_from_menu", "visible:bool", I, "shell"},
    {"toggle_pause_guard_from_menu", "", I, "shell"},
    {"get_mcp_config", "", I, "MCP server"},
    {"diagnose_macos_input", "", I, "input monitor"},
    {"trim_idle_memory", "force:bool?", P, "shell"},
    {"quit_app", "", T, "shell"},
    {"restart_as_admin", "", P, "shell"},
    {"linux_grant_input_access", "", P, "shell"},
    {"create_desktop_shortcut", "", P, "shell"},
    {"broadcast_pet_interaction", "payload:json;excludeMain:bool?", T, "shell"},
    {"trigger_pet_emotion", "emotion:text", T, "shell"},
    {"preview_scale", "scale:number", T, "shell"},
    {"preview_opacity", "opacity:number", T, "shell"},
    {"preview_sound_volume", "volume:number;muted:bool", T, "shell"},
    {"is_win7_ulw_mode", "", I, "shell"},
    {"win7_present_frame", "", I, "shell"},
    {"win7_sync_overlay", "rects:int32s;focusMenu:bool", I, "shell"},
    // Pet window and desktop placement
    {"open_context_menu", "visualBounds:VisualHorizontalBounds?", T, "pet window"},
    {"close_context_menu", "", P, "pet window"},
    {"set_menu_open", "open:bool", I, "shell"},
    {"set_tail_picker_bounds", "bounds:TailPickerBounds?", I, "pet window"},
    {"open_tail_picker_from_menu", "", P, "pet window"},
    {"save_tail_picker_selection", "keyIds:texts", P, "pet window"},
    {"set_dragging", "dragging:bool", P, "pet window"},
    {"set_peek_edge", "edge:text", P, "pet window"},
    {"sync_peek_edge_after_drag", "", P, "pet window"},
    {"start_pet_drag", "", P, "pet window"},
    {"wait_linux_drag_end", "", T, "drag tracking"},
    {"save_window_pos", "", P, "pet window"},
    {"reset_position", "", P, "pet window"},
    {"begin_handover_stage", "stageId:uint", P, "pet window"},
    {"end_handover_stage", "stageId:uint", P, "pet window"},
    {"set_agent_bubble_headroom",
     "requestedLog:number;requestedHorizLog:number?;expectedEpoch:uint?", P, "pet window"},
    {"set_update_banner_open", "open:bool;heightLog:number?", I, "pet window"},
    {"set_headroom_banner_open", "open:bool", I, "pet window"},
    {"get_display_selector_state", "", I, "display selector"},
    {"select_display_from_menu", "displayId:text?", I, "display selector"},
    {"get_game_active", "", I, "pet window"},
    {"get_gpu_eco_active", "", I, "pet window"},
    {"get_tablet_active", "", I, "pet window"},
    // Input monitoring and activity statistics
    {"trackpad_unavailable", "", I, "trackpad reader"},
    {"get_gamepad_active", "", I, "gamepad reader"},
    {"activity_get_day", "date:text?", I, "activity statistics"},
    {"activity_get_history", "limit:uint?", I, "activity statistics"},
    {"activity_clock_out", "", I, "activity statistics"},
    {"activity_clear_clock_out", "", I, "activity statistics"},
    {"activity_get_workday_config", "", I, "activity statistics"},
    {"activity_set_workday_config", "config:WorkdayConfig", I, "activity statistics"},
    // Cats, agent hooks, MCP
    {"get_cats", "", I, "cats"},
    {"get_agent_hooks_config", "", I, "agent hooks"},
    // Wardrobe
    {"open_wardrobe_window", "visualBounds:VisualHorizontalBounds?", T, "wardrobe"},
    {"close_wardrobe_window", "", P, "wardrobe"},
    {"set_wardrobe_keep_open", "keep:bool", I, "wardrobe"},
    {"get_wardrobe_state", "", I, "wardrobe"},
    {"get_wardrobe_skin_assets", "id:text", I, "wardrobe"},
    {"get_wardrobe_accessory_spec", "id:text", I, "wardrobe"},
    {"import_wardrobe_skin", "payload:json", P, "wardrobe"},
    {"apply_wardrobe_skin", "id:text", P, "wardrobe"},
    {"delete_wardrobe_skin", "id:text", P, "wardrobe"},
    {"set_active_wardrobe_accessories", "accessories:json;assetSkinId:text?;persistToSkin:bool?", P,
     "wardrobe"},
    {"import_wardrobe_accessory", "payload:json;equip:bool?", P, "wardrobe"},
    {"delete_wardrobe_accessory", "id:text", P, "wardrobe"},
    {"get_wardrobe_thumbs", "keys:texts", P, "wardrobe"},
    {"save_wardrobe_thumb", "key:text;dataUrl:text", P, "wardrobe"},
    {"delete_wardrobe_thumb_prefix", "prefix:text", P, "wardrobe"},
    {"open_plaza_url", "url:text", I, "wardrobe"},
    // Skills and activities
    {"skills_list", "", I, "skill store"},
    {"skills_install", "code:text", P, "skill store", "技能安装任务异常"},
    {"skills_set_enabled", "id:text;enabled:bool", I, "skill store"},
    {"skills_uninstall", "id:text", I, "skill store"},
    {"skills_load_package", "id:text", I, "skill store"},
    {"skills_storage_get", "id:text;key:text", I, "skill store"},
    {"skills_storage_set", "id:text;key:text;value:json", I, "skill store"},
    {"skills_open_plaza_url", "", I, "skill store"},
    {"skills_open_source_url", "id:text", I, "skill store"},
    {"skills_open_window", "id:text", P, "skill store"},
    {"skill_save_png", "dataUrl:text;filename:text", P, "skill store"},
    {"skill_copy_png", "dataUrl:text", P, "skill store"},
    {"skill_request_cat_snapshot", "pose:text?;width:uint32?;height:uint32?", P, "skill store"},
    {"skill_deliver_cat_snapshot", "reqId:uint;dataUrl:text;mode:text;breed:text", I,
     "skill store"},
    {"set_fishing_active", "active:bool", I, "activities"},
    {"sync_fishing_state", "snapshot:json", P, "activities"},
    {"get_fishing_state", "", P, "activities"},
    {"sync_knitting_state", "snapshot:json", P, "activities"},
    {"get_knitting_state", "", P, "activities"},
    {"fishing_command_from_menu", "cmd:json", P, "activities"},
    {"set_treat_active", "active:bool", I, "activities"},
    {"start_treat_feed_from_menu", "flavor:text?", P, "activities"},
    {"record_treat_fed", "flavor:text?", P, "activities"},
    // Streaming overlay and updater
    {"get_obs_url", "", I, "streaming overlay"},
    {"get_obs_status", "", I, "streaming overlay"},
    {"close_live_capture_window", "", T, "streaming overlay"},
    {"load_local_whale_avatar", "", P, "streaming overlay"},
    {"get_cached_update_info", "", I, "updater"},
    {"check_for_update", "", P, "updater", "检查更新任务异常"},
    {"install_update", "info:UpdateInfo", P, "updater", "安装更新任务异常"},
    {"open_release_page", "url:text?", I, "updater"},
};
}  // namespace

std::span<const CommandSpec> command_table() {
  return COMMANDS;
}

}  // namespace purrlin::app
