export const common = {
  appName: "Velmora",
  cancel: "取消",
  close: "关闭",
  delete: "删除",
  retry: "重试",
  loading: "加载中…",
  save: "保存",
  unnamed: "（未命名）",
  picture: {
    tooLarge: "图片过大（{width} × {height} 像素），未显示",
    unreadable: "无法读取的图片，未显示",
    short: "未显示",
    refused: "图片 {name} 的尺寸 {width} × {height} 像素超出上限（最多 5000 万像素）",
  },
  fullName: "完整名称（{count} 个字符）",
  chooseFile: "选择文件",
  nav: {
    label: "主导航",
    cards: "卡片",
    settings: "设置",
  },
  coming: {
    toCards: "回到卡片列表",
  },
  notFound: {
    title: "找不到页面",
    body: "地址“{hash}”不对应任何页面。",
  },
  boundary: {
    title: "界面出现错误",
    body: "错误已记录到日志。重新加载界面即可继续使用，已保存的数据不受影响。",
    reload: "重新加载",
  },
  errorTitle: "操作失败",
  saveFileFailed: "保存文件失败: {error}",
};
