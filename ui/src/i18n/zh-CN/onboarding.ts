export const onboarding = {
  title: "欢迎使用 Velmora",
  what: "Velmora 是 AI 角色扮演卡片的工作室：在创作室里设计卡片——角色、提示词、输出模块、记忆和世界书——再在对话视图里与 AI 模型一起游玩。",
  local: "卡片、对话记录和设置都只保存在这台电脑上。",
  model: "开始游玩之前，请先在设置中添加一个兼容 OpenAI 接口的对话模型（Base URL、API Key 和模型名称）。",
  openSettings: "前往设置添加模型",
  start: "开始使用",
};
