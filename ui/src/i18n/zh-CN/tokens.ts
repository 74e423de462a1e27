export const tokens = {
  title: "Token 统计",
  input: "输入",
  output: "输出",
  total: "合计",
  cost: "费用",
  noModel: "未选择模型",
};
