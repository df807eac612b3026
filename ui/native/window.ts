// The host asks the page before it closes the window: it calls this global
// and, when the answer is true, asks the user whether to close all the same.

const QUESTION = "__ovUnstoredChanges";

type Question = () => Promise<boolean>;

/** Answers the host's close question with `ask` until the returned removal is called. */
export function answerCloseQuestion(ask: Question): () => void {
  const holder = window as unknown as Record<string, Question | undefined>;
  holder[QUESTION] = ask;
  return () => {
    if (holder[QUESTION] === ask) delete holder[QUESTION];
  };
}
