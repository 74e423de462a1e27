import type { Pack } from "../pack";

export const failures: Pack["failures"] = {
  noScheme: "The Base URL must start with http:// or https://.",
  noServer: "Nothing answers at that address: check that the server is running and that the port is right.",
  plainHttp: "The server may speak plain http: try a Base URL that starts with http://.",
  streamCut: "The connection broke during the reply: check the network or the server, then try again.",
  badKey: "The provider refused the API key: check or replace it in the settings.",
  quota: "Out of credit or too many requests: wait a moment and try again, or check the credit on the provider's account.",
  notFound: "The server has no such model or address: check the Base URL and the model name.",
  serviceDown: "The AI service failed on its side, not because of your settings: try again later.",
  unsupportedMime: "The asset library takes these types only: {types}.",
};
