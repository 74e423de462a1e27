export const failures = {
  noScheme: "Base URL 必须以 http:// 或 https:// 开头。",
  noServer: "这个地址上没有服务在应答：请确认服务器已经启动、端口填写正确。",
  plainHttp: "这台服务器可能只支持普通的 http：请把 Base URL 改成以 http:// 开头再试。",
  streamCut: "回复途中连接断开了：请检查网络或服务器，然后重试。",
  badKey: "服务商拒绝了这个 API Key：请在设置中检查或更换。",
  quota: "额度已用完或请求太频繁：请稍等片刻再试，或查看服务商账户的额度。",
  notFound: "服务器上没有这个模型或地址：请检查 Base URL 和模型名称。",
  serviceDown: "AI 服务在它那一端出了问题，与你的设置无关：请稍后再试。",
  unsupportedMime: "素材库只接受这些类型：{types}。",
};
