import * as React from "react";

import { cn } from "./utils";

/**
 * The look of a message that stands under the input it is about. The text
 * keeps the destructive colour and sits on the destructive pair's own text
 * colour, so it reads in themes whose destructive colour is close to their
 * background (the dark themes' deep red on near black).
 */
const inlineMessageLook = "w-fit rounded-sm bg-destructive-foreground px-1.5 font-medium text-destructive";

function InlineMessage({ className, ...props }: React.ComponentProps<"p">) {
  return <p data-slot="inline-message" className={cn(inlineMessageLook, "text-sm", className)} {...props} />;
}

export { InlineMessage, inlineMessageLook };
