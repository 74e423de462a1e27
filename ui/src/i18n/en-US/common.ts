import type { Pack } from "../pack";

export const common: Pack["common"] = {
  appName: "Velmora",
  cancel: "Cancel",
  close: "Close",
  delete: "Delete",
  retry: "Retry",
  loading: "Loading…",
  save: "Save",
  unnamed: "(unnamed)",
  picture: {
    tooLarge: "Picture too large ({width} × {height} pixels); not shown",
    unreadable: "Unreadable picture; not shown",
    short: "Hidden",
    refused: "The picture {name} is {width} × {height} pixels, over the limit of 50 million pixels",
  },
  fullName: "Whole name ({count} characters)",
  chooseFile: "Choose file",
  nav: {
    label: "Main",
    cards: "Cards",
    settings: "Settings",
  },
  coming: {
    toCards: "Back to the cards",
  },
  notFound: {
    title: "Page not found",
    body: 'The address "{hash}" leads to no page.',
  },
  boundary: {
    title: "Something went wrong",
    body: "The error was written to the log. Reload the interface to go on; saved data is not affected.",
    reload: "Reload",
  },
  errorTitle: "That did not work",
  saveFileFailed: "Saving the file failed: {error}",
};
