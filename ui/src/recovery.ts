// Whether the shell loaded this page again after its web process stopped answering or ended (it
// adds "recovered" to the address's query then). Such a page runs no card script by itself: each
// waits until the user asks for it, so a card whose script froze or crashed the page can still be
// opened and fixed.
export function isRecoveredPage(search: string = location.search): boolean {
  return new URLSearchParams(search).has("recovered");
}
