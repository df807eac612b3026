import * as React from "react";

import { cn } from "./utils";

/**
 * The look of a message that stands under the input it is about. The text
 * keeps the destructive colour and sits on the destructive pair's own text
 * colour, so it reads in themes whose destructive colour is close to their
 * background (the dark themes' deep red on near black).
 */
const inlineMessageLook = "w-fit rounded-sm bg-destructive-foreground px-1.5 font-medium text-destructive";

/**
 * A message under the input it is about, announced as an alert. This engine
 * announces an alert when it is inserted with its text, never when an alert
 * already shown changes its text: a message is mounted with its text, and a
 * new text is a new element.
 */
function InlineMessage({ className, ...props }: React.ComponentProps<"p">) {
  return (
    <p data-slot="inline-message" role="alert" className={cn(inlineMessageLook, "text-sm", className)} {...props} />
  );
}

interface InlineMessageOptions {
  /** Counts the attempts that the message answers: a refusal repeated with the same words is heard again. */
  attempt?: number;
  className?: string;
}

/**
 * Ties an input to the message under it: while there is a message the input
 * is invalid and described by it, so moving the focus to the input reads the
 * message, and the message is an alert of its own for each text and attempt.
 */
function useInlineMessage(message: string | undefined, { attempt = 0, className }: InlineMessageOptions = {}) {
  const id = React.useId();
  const shown = message ? message : undefined;
  return {
    /** Spread onto the input the message is about. */
    inputProps: {
      "aria-invalid": shown ? true : undefined,
      "aria-describedby": shown ? id : undefined,
    },
    /** Placed under the input; nothing while there is no message. */
    message: shown ? (
      <InlineMessage key={`${attempt}:${shown}`} id={id} className={className}>
        {shown}
      </InlineMessage>
    ) : null,
  };
}

/**
 * An input tied to its message, whose refusal is said again at each attempt
 * and takes the focus back to it. `attempted` is called in the event that
 * judged the attempt, so the focus then reads the message that judgement set.
 */
function useAttemptMessage<E extends HTMLElement = HTMLInputElement>(
  message: string | undefined,
  { className }: Omit<InlineMessageOptions, "attempt"> = {},
) {
  const [attempt, setAttempt] = React.useState(0);
  const tie = useInlineMessage(message, { attempt, className });
  const input = React.useRef<E>(null);
  const refused = Boolean(message);
  React.useEffect(() => {
    if (attempt > 0 && refused) input.current?.focus();
    // Only an attempt moves the focus.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [attempt]);
  const attempted = React.useCallback(() => setAttempt((count) => count + 1), []);
  return { ...tie, input, attempted };
}

export { InlineMessage, inlineMessageLook, useAttemptMessage, useInlineMessage };
