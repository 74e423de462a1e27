// Boot: log uncaught errors, give the shell its keys and calls, listen for the reply stream, load the settings and their language
// (a built-in pack, or a cached translation laid over zh-CN), then render.
import { render } from "preact";
import { App } from "./app";
import { startChatStream } from "./bridge/events";
import { bootLanguage } from "./languages/cached";
import { describeError, logError, watchWindowErrors } from "./log";
import { keeper } from "./keep/page";
import { installShellCalls } from "./shellCalls";
import { installShellKeys } from "./shellKeys";
import { installFrameGuard } from "./components/pageGuard";
import { loadSettings } from "./stores/settings";
import "./styles.css";

async function boot(): Promise<void> {
  watchWindowErrors(window);
  installFrameGuard();
  installShellKeys();
  installShellCalls(keeper);
  const [stream, loaded] = await Promise.allSettled([startChatStream(), loadSettings()]);
  if (stream.status === "rejected") logError(describeError(stream.reason));
  if (loaded.status === "fulfilled") await bootLanguage(loaded.value.language);
  render(<App />, document.getElementById("app")!);
  document.documentElement.dataset.ready = "true";
}

void boot();
